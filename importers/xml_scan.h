// The tag scan of the XML mesh grids (GML grid coverages of land use and
// elevation): the file is read line by line while a stack of open tag names
// follows the nesting; the text inside a chosen tag path goes to the work file
// "temp.txt", and the grid's corners, limits and start point are collected on
// the way with a header text for the output comment. No XML parser: the
// files are plain enough that their lines and tags are what matters.
#pragma once

#include <array>
#include <string>

namespace tv {

enum class XmlDataKind { LandUse, Elevation, TagRegion };

inline constexpr int kXmlMaxLevels = 100;
inline constexpr const char* kXmlWorkFile = "temp.txt";
inline constexpr const char* kXmlLogFile = "ログ.txt";

struct XmlScanSettings {
    std::string xmlPath;
    std::string outFolder;  // receives "temp.txt" and "ログ.txt"
    XmlDataKind kind = XmlDataKind::LandUse;
    std::array<std::string, 6> context;  // the context boxes, levels 1 to 6
    std::string tag;                     // the tag whose content is kept
    bool log = false;
};

struct XmlScanResult {
    std::string message;  // empty when the scan went through
    std::string lowerCorner, upperCorner, low, high, startPoint;
    bool haveStartPoint = false;
    std::string header;  // "[ ... ]"
};

// The scan. Tags beginning with "!" (comments, declarations) open no level.
// A "<" without ">" before the end of the file, or more than 100 open levels,
// gives a message and leaves "temp.txt" and the log as they were.
XmlScanResult XmlTagScan(const XmlScanSettings& s);

// The defaults that the data kind options put into the context boxes and the
// tag box.
std::array<std::string, 6> XmlContextDefaults(XmlDataKind kind);

}  // namespace tv
