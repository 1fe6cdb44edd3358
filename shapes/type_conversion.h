// The figure-type conversions of the window VectorType as plain functions:
// the checks before a run, the selection of figures by the attribute
// condition, the eleven conversions from the loaded data set to a new one, and
// the common tail that names the coordinate columns. Nothing here touches a
// control; progress goes through a Feedback, messages come back as texts.
//
// The piece-linking variables that the conversions write and read, found by
// attribute name in lower case (the last match wins) and, where a conversion
// creates one, added directly after the existing attributes:
//   LineName$   the name of the line a piece hangs on ("root": none)
//   LineNode    the node position at which it hangs (0: none)
//   PointOrder  the running number of a made point, or the order of a cut
//               line within its part
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/attribute_condition.h"
#include "core/vector_data.h"
#include "core/feedback.h"

namespace tv {

// The conversions, numbered as the window's option buttons.
enum TypeOption {
    kInsideOut = 1,       // polygon / one-ring area turned inside out
    kAreaToPolygons = 2,  // an area into one figure per ring
    kTreeToLines = 3,     // a tree into one line per part
    kRingsToLines = 4,    // rings into closed lines
    kLinesToPoints = 5,   // points at a fixed interval along lines and trees
    kPolygonsToArea = 6,  // selected polygons and areas into one area
    kLinesToTree = 7,     // selected lines and trees into one tree
    kCloseLines = 8,      // lines closed into polygons
    kPointsToLines = 9,   // points joined into lines by group and order
    kSegments = 10,       // every edge a line of its own
    kEqualPieces = 11,    // parts cut into pieces of equal length
};

// What the user asked for, as read from the window's controls.
struct VectorTypeJob {
    int option = kInsideOut;
    std::string interval;         // Text1 (option 5)
    std::string pieceLength;      // Text2 (option 11)
    ConditionSettings condition;  // selector from Text4
    std::string missvalue = "null";
};

// What the checks found.
struct VectorTypePlan {
    double interval = 0;
    double pieceLength = 0;
    AttributeCondition condition{ConditionSettings{}, ConditionVariant::Merge};
};

// Checks, in the window's order: figures read, the interval of option 5, the
// piece length of option 11, then the condition (select-all, selector, the
// two bound boxes, bounds that must be numbers). Returns the message of the
// first failing check, or "".
std::string VectorTypeCheck(const VectorData& d, const VectorTypeJob& job, VectorTypePlan& plan);

// The selection flags (1 selected, 0 not) of every figure. Under select-all
// every figure is selected without a pass; otherwise one pass "変数調査".
// A value that does not read as a number stops with its message.
std::string SelectFigures(const VectorData& d, const VectorTypePlan& plan, std::vector<char>& selected,
                          const Feedback& progress);

struct TypeConversionSettings {
    int option = kInsideOut;
    double interval = 0;     // option 5
    double pieceLength = 0;  // option 11
    std::string missvalue = "null";
};

struct TypeConversionResult {
    bool ok = true;
    // Why the conversion stopped, for the window to show.
    std::string message;
    // Warnings to show as the run goes on (option 5 on a repeated node); they
    // do not stop it. Shown with a title of two blanks.
    std::vector<std::string> notices;
    // For each figure of the output, the loaded figure whose values it
    // carries: the figure copied, split, cut or turned into points; for a
    // merged area or tree its first member, for a joined line its first
    // point in file order. The window names a refused value by it
    // (FigurePlaces).
    std::vector<int> from;
};

inline constexpr const char* kNoticeTitle = "  ";

// Builds the converted data set `out` from `in` and the selection flags. `out`
// gets the loaded file type and comment, the attribute names and the three
// structure names; its coordinate names come from FinishConvertedHeader.
TypeConversionResult ConvertFigureTypes(const VectorData& in, const std::vector<char>& selected,
                                        const TypeConversionSettings& s, VectorData& out, const Feedback& progress);

// The tail: the header gets exactly valn + maxline names; the attribute and
// structure names stay, every further column k is named "xy" + k.
void FinishConvertedHeader(VectorData& out);

// The whole run after the checks: selection, conversion, tail.
TypeConversionResult VectorTypeRun(const VectorData& in, const VectorTypeJob& job, const VectorTypePlan& plan,
                                   VectorData& out, const Feedback& progress);

// Index (1..valn) of the last attribute whose lower-case name is one of the
// given names; 0 when there is none.
int LinkVariable(const VectorData& d, std::initializer_list<std::string_view> lowerNames);

}  // namespace tv
