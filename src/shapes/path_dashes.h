#pragma once
// Cutting a flattened outline into dashes.

#include <vector>

#include "shapes/path_records.h"

namespace quarix {

using DashList = std::vector<float>;

// Rewrites `points` as the dashes of the pattern `dashes` (dash, gap, dash,
// ...), starting `dashOffset` units into it; the phase carries on across
// contours, and with `closed` the last contour's closing segment is dashed
// too. Every dash begins with a move; dashed points carry w = 1. An empty
// pattern leaves the points as they are; so does (logged) a length that is
// not a positive number, an offset that is not finite, or a pattern so fine
// for the outline's length that it would make more than kMaxPathPoints points.
void applyDashes(PathPointList& points, bool closed, float dashOffset, const DashList& dashes);

}  // namespace quarix
