// The values at point locations: every point of a point file takes the
// values of the polygons and areas of a source vector file that contain it,
// or of the raster cells under it, with an optional record of the figures or
// cells that supplied them: the run behind the window "Point地点の情報収集".
#pragma once

#include <span>
#include <string>
#include <vector>

#include "core/vector_data.h"
#include "core/feedback.h"
#include "core/spatial_set.h"

namespace tv {

struct PointValuesSettings {
    std::vector<std::string> variables;  // the picked source variables, in order
    std::string recordName;              // source-name variable ("" for none), ending in "$"
    std::string sourceName;              // the source file's name as the record writes it
    std::string missvalue = "null";
};

struct PointValuesResult {
    bool ok = false;
    std::string message;
    VectorData output;  // the point file as read plus the new variables
};

// A point lies in a polygon or area when areahit finds it inside (a point on
// an outer ring counts, one on a hole's ring does not). A stop the feedback
// asks for (the window closed) ends the run without a message.
PointValuesResult PointValues(const SpatialSet& source, const VectorData& points, const PointValuesSettings& s,
                              const Feedback& progress);

// The name of the source-name variable for a typed text, as the file will
// hold it (CheckNewVariableName: blanks at its ends dropped): "$" appended
// when it does not end with one; "" and a text of nothing but blanks give ""
// (no record).
std::string RecordVariableName(const std::string& typed);
// The refusal of a record name (RecordVariableName) that no reader takes back
// ("" when it may be used; "" needs none): a structure column's name
// (StructureNameMessage), a comma, a double quote or a line end; or one equal
// to a variable the same run collects (`collected`) or to one the point file
// holds (`held`, its AttributeNames), which would make two variables of one
// name.
std::string RecordVariableMessage(const std::string& record, const std::vector<std::string>& collected = {},
                                  std::span<const std::string> held = {});

}  // namespace tv
