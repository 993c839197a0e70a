#pragma once
// For start-up measurements: once asked for, the moments a start passes on
// its way to its first frame are written to standard error, a line each,
//   start_mark NAME MONOTONIC_NS
// until that frame is drawn. Otherwise a mark costs one test of a flag.
namespace engine::start_marks {

void ask();                 // from now on, until the first frame is drawn
void mark(const char* name);
void first_frame_drawn();   // no marks after it
long long monotonic_ns();   // the clock the marks read

}  // namespace engine::start_marks
