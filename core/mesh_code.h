// Standard regional mesh codes of Japan (地域メッシュ, JIS X 0410): reading a
// code of any level into its cell bounds, the direct corner formulas for
// second- and third-level codes, and the code of the cell that holds a point.
// The one implementation shared by the calculator, the mesh-code converter
// and the mesh-based importers.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tv {

// Bounds of one cell in decimal degrees (latitude positive north, longitude
// positive east).
struct MeshBounds {
    double south = 0, north = 0, west = 0, east = 0;
};

struct MeshLatLong {
    double lat = 0, lon = 0;
};

// One level of a read code: its latitude digit and longitude digit (at a
// halving level the row half a and the column half b, each 0 or 1 for the
// digits 1 to 4) and the bounds of the cell it names.
struct MeshLevel {
    int latDigit = 0, lonDigit = 0;
    MeshBounds bounds;
};

inline constexpr int kMeshMaxLevels = 10;
inline constexpr std::size_t kMeshMaxDigits = 15;  // 8 digits and 7 halving digits

// The result of reading one code. levels == 0: the code could not be read
// (the caller refuses it); otherwise the named cell is level[levels - 1].
struct MeshCell {
    int levels = 0;
    std::array<MeshLevel, kMeshMaxLevels> level{};

    bool ok() const { return levels > 0; }
    const MeshBounds& cell() const { return level[static_cast<std::size_t>(levels - 1)].bounds; }
    MeshLatLong southWest() const { return {cell().south, cell().west}; }
    MeshLatLong southEast() const { return {cell().south, cell().east}; }
    MeshLatLong northEast() const { return {cell().north, cell().east}; }
    MeshLatLong northWest() const { return {cell().north, cell().west}; }
    MeshLatLong centre() const { return {(cell().south + cell().north) / 2, (cell().west + cell().east) / 2}; }
};

// Reads a plain code (digits only, 4, 6 or 8 to 15 of them). Anything else,
// the display form with hyphens included, gives a cell with levels == 0.
// Digits outside their range (a level-2 digit 8 or 9, a halving digit 0 or
// 5 to 9) are read by the same formulas and give a cell outside its parent.
MeshCell MeshCodeToCell(std::string_view code);

// Direct formulas for a second-level (6 digits) and a third-level (8 digits)
// code; nothing when the code is not that many digits.
std::optional<MeshBounds> MeshSecondLevelBounds(std::string_view code);
std::optional<MeshBounds> MeshThirdLevelBounds(std::string_view code);

// Plain code of the given level (1 to 10) of the cell that holds the point; a
// point on a boundary falls in the cell north or east of it. Empty when the
// level is out of range or the point lies outside the two-digit bands
// (latitude 0 to 66 2/3, longitude 100 to 200).
std::string MeshCodeFromLatLong(double lat, double lon, int levels);

// Display form of the third-level code of the cell that holds the point, as
// "5339-45-25". Points outside the bands get a code by the same arithmetic
// ((0, 0) gives "9900-00-00").
std::string MeshCode3FromLatLong(double lat, double lon);

}  // namespace tv
