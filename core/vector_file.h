// Vector files: the checker, the reader, the writer, the trailing-comma copy
// and the trimmed copy.
//
// Every routine returns a RunStatus: done, or stopped with the message the
// window shows (the caller then abandons its operation). The routines never
// show a message themselves: warnings after which the read goes on (repeated
// figure names, crossing edges) are notices of the context's Feedback, and
// the routines yield through it. No input ends the program. Files that a
// routine replaces are written beside the target and renamed over it, so a
// failure midway leaves the target as it was.//
// The pieces, each with its own header: the shared context
// (core/file_context.h), the checker (core/vector_check.h), the reader
// (core/vector_read.h), the read in slices (core/vector_slices.h), the writer
// (core/vector_write.h) and the copies without trailing commas
// (core/trimmed_copy.h).
#pragma once

#include "core/file_context.h"
#include "core/trimmed_copy.h"
#include "core/vector_check.h"
#include "core/vector_read.h"
#include "core/vector_slices.h"
#include "core/vector_write.h"
