// The vector file reader: a checked file into a data set, the checks of its
// figures, and the check and read in one pass over a text.
#pragma once

#include <string>

#include "core/file_context.h"
#include "core/run_status.h"
#include "core/vector_data.h"

namespace tv {

class FieldReader;
class TrimmedFile;

// Reads a checked file into d (dimensioned here from size), then, unless
// ctx.skipChecks says so, warns of repeated figure names and crossing edges
// (notices of ctx.progress). Feedback: " n %" per figure, then "Checking  n %".
RunStatus VectorFileRead(const std::string& filename, VectorData& d, const VectorSize& size, const FileContext& ctx);
// The read and the figure checks of the routine above over a reader opened
// by the caller (a file read as its trimmed copy, TrimmedFile), after its
// check (VectorCheckText). The read tells nothing: it returns the message
// that stopped it ("" when d holds the figures). The figure checks warn as
// VectorFileRead does.
std::string VectorReadText(FieldReader& r, VectorData& d, const VectorSize& size, const FileContext& ctx);
void VectorFigureChecks(VectorData& d, const FileContext& ctx);
// The check and the read in one pass over the reader, for a text that passes
// both (the usual case): true with d as VectorReadText fills it after the
// check, and nothing told; the log is deleted as by the check. False when the
// text fails either, or has a header line with quotes or bytes outside ASCII:
// d is then to be read again by VectorCheckText and VectorReadText, which
// tell why. The progress goes by the bytes read instead of the figures: r
// reads `text`, whose expected length is the whole.
bool VectorCheckAndReadText(FieldReader& r, const TrimmedFile& text, VectorData& d, const FileContext& ctx);

}  // namespace tv
