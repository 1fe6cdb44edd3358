// The 10 m land-use tiles: 400 x 300 cells of 10 m over 4 km x 3 km, one
// record of fixed character counts per row, named by region, survey period
// and the row and column codes of the tile. Shared by the land-use windows.
#pragma once

#include <string>
#include <vector>

#include "core/raster_data.h"
#include "platform/controls.h"
#include "core/feedback.h"

namespace tv {

inline constexpr int kTileColumns = 400;
inline constexpr int kTileRows = 300;

// The file `name` in `folder`; when no file has exactly that name, the first
// one whose name differs only in letter case (as on the media's own file
// system). Empty when neither exists.
std::string FindFileNoCase(const std::string& folder, const std::string& name);

// Reads one tile: codes[(i - 1) * 400 + (j - 1)] is the code of record i
// (1 = north) and column j (1 = west). Each record is 7 ignored characters,
// 400 codes of two characters and a two-character line end; a code of blanks
// reads 0. Returns a message with the file name when it cannot be read, is short
// or holds a code that is not a number; empty on success.
std::string ReadLandUseTile(const std::string& path, std::vector<int>& codes);

// The list file "DATA/USELIST.TXT" beside the tile folder: the part of
// `tileFolder` in front of the first "LUDATA" followed by DATA/USELIST.TXT.
// Empty when the folder holds no "LUDATA".
std::string UseListPath(const std::string& tileFolder);
// Reads the first `count` names of the list file; a message naming the file
// when it is missing or holds fewer names, else empty.
std::string ReadUseList(const std::string& path, int count, std::vector<std::string>& names);

// Capital-region tile name: prefix, "S", period digit, "_", AABB, ".TDU".
std::string CapitalTileName(const std::string& prefix, char period, int aa, int bb);

// The folder-list handler of the land-use windows: moves the folder list into
// the first subfolder whose path ends in "LUDATA" (the move raises the
// handler again for the new folder, so it goes down as far as it can), unless
// the list went up (its new folder holds the one it left), so that ".." leads
// out of the tile folder.
bool LudataDescend(DirListBox& dir);
// The file-list handler: the datum of the last listed tile ("N" first means
// the world geodetic system) into `label` and `prefix`; nothing for an
// empty list.
void DatumFromFileName(const FileListBox& file, Label& label, std::string& prefix);

// Adds the land-use shares of the capital-region tiles over `raster`'s extent
// as 19 new variables named `names`, each cell the square metres of the
// category inside it; missing tiles count as category 17 and codes outside 1
// to 19 are left out. On a message the raster is unchanged.
std::string AddLandUseShares(RasterData& raster, const std::string& tileFolder, const std::string& prefix, char period,
                             const std::vector<std::string>& names, const Feedback& progress);

}  // namespace tv
