// Raster files: the checker, the reader and the writer.
//
// Every routine returns a RunStatus: done, or stopped with the message the
// window shows (the caller then abandons its operation). The routines show
// nothing themselves and yield through the context's Feedback.//
// The pieces, each with its own header: the checker and the reader
// (core/raster_read.h), the read in slices (core/raster_slices.h) and the
// writer (core/raster_write.h); the context they take is that of the vector
// files (core/file_context.h).
#pragma once

#include "core/raster_read.h"
#include "core/raster_slices.h"
#include "core/raster_write.h"
#include "core/vector_file.h"
