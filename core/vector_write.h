// The vector file writer, the refusals of what it cannot write so that the
// readers take it back, and the trimmed copy of a vector data set.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/file_context.h"
#include "core/not_finite.h"
#include "core/run_status.h"
#include "core/vector_data.h"

namespace tv {

class TextWriter;

// The message refusing a new variable's name that stands, in any letter
// case, for a column of the figure structure ("type$", "name$", "NodeNum",
// "x1", "y1", "x2", ...), "" for a name that may be used. Windows ask it of
// the names the user types for new variables; the writer itself refuses only
// "type$", which the reader takes for the start of the structure (files that
// hold an attribute "name$" or "x1" read back as they were).
std::string StructureNameMessage(std::string_view name);

// The refusal of figure j when a numeric attribute of it (a name not ending
// in "$") holds the text of a number that is not finite (NonFiniteNumberText:
// "1e999", "-inf", "NaN", " Inf"), which every tool that reads the variable as
// numbers refuses; "" when none does. The first such attribute is named with
// its value, the figure by its place in the file read (PlaceOf), and the user
// is asked to correct the value or end the variable's name with "$" (only to
// correct it where the place names the variable of the file read). A text
// variable keeps any text, and a text that is no number ("abc") is left to
// the tools, as a missing value is.
std::string AttributeValueFault(const VectorData& d, int j, const FigurePlaces& places = {});
// The same over every figure: the refusal of the first figure in d that
// AttributeValueFault refuses; "" when none.
std::string AttributeValuesFault(const VectorData& d, const FigurePlaces& places = {});

// The refusal of the value of attribute k of figure j written as a
// coordinate when the reader does not take it as one (CoordinateNumber:
// "1e999", "nan", "-inf"); "" when it does.
std::string CoordinateTextFault(const VectorData& d, int j, int k);

// Why d cannot be written so that the readers take it back ("" when it can):
// an attribute named "type$" in any letter case, a coordinate that is not a
// finite number, or a value that AttributeValueFault refuses (the first
// figure in the file named, by its place in the file read when `places`
// gives it).
std::string VectorWriteFault(const VectorData& d, const FigurePlaces& places = {});

// Writes d as a vector file (every header and figure field followed by ",",
// lines ended by CR LF). Values equal to ctx.missvalue are written empty and
// become the empty text in d as well. Stops when the file cannot be written,
// and before anything is written when the file is one the window at work read
// (OutputOverInput) or VectorWriteFault finds a fault (a figure named by its
// place in the file read through ctx.places).
// Yields once per figure through ctx.progress; a stop it asks for leaves the
// file as it was (FileContext::progress).
RunStatus VectorFileWrite(const std::string& filename, VectorData& d, const FileContext& ctx);

// Appends the record of figure j as the writer writes it, without its line
// end: every attribute value as held, type, name, count and geometry, each
// followed by ",".
void AppendFigureRecord(std::string& out, const VectorData& d, int j);
// The whole trimmed copy of a vector data set: VectorFileWrite to the work
// file ("temp3.tmp"), the copy over the target, the work file deleted. The
// writers `together` (the run's further results, filled and not committed)
// replace their files with the target or not at all (TrimmedCopies).
RunStatus TrimmedCopy(VectorData& d, const std::string& target, const FileContext& ctx,
                      const std::string& work = kTrimWork, std::span<TextWriter* const> together = {});
}  // namespace tv
