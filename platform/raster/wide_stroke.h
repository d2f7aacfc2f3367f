// Stroking polylines with a round pen of any width, or with the one-pixel pen.
//
// A wide stroke is the region swept by a disc of diameter `width` moving along
// every segment: round joins, round caps, and for closed contours the closing
// segment too. A pixel is painted when its centre lies in that region. A
// centre exactly on the region's boundary, at distance width/2 from the
// polyline, follows the same top-left rule as the fill: it is painted when it
// is the left end of its row's span or lies on a flat top edge, and not when
// it is the right end of a span, on a flat bottom edge, or a single point
// where the boundary only touches the row. So a horizontal stroke of an even
// width covers exactly `width` rows, and a stroke of an odd width is centred
// on the row that a one-pixel line lights.
//
// Supported: any number of contours, any finite coordinates (only canvas rows
// and columns are visited). Not supported: flat or square caps, mitred or
// bevelled joins, dashes, and anti-aliasing. The stroke paints over whatever
// is there, so a caller that fills first and strokes second gets the pen's
// colour on every pixel the two share.
#pragma once

#include <span>

#include "raster/canvas.h"
#include "raster/geometry.h"

namespace raster {

// Paints the round-pen stroke of diameter `width` of every contour, clipped to
// the canvas. A contour of one point has no segment and paints nothing; a
// segment of zero length paints a disc. Segments with a non-finite end point
// are skipped, and a width that is not positive paints nothing.
void strokeWide(Canvas canvas, std::span<const Contour> contours, double width, Pixel colour);

// Draws every segment with drawLine between its end points rounded to the
// nearest integer (halves round up), so each vertex pixel is lit once and an
// open contour's last point is left unlit, as LineTo leaves it. A segment
// with an end point beyond the 32-bit range is first cut back to that range
// along its own line; the cut ends are rounded like any others, so its pixels
// may stray by one from those of the exact line.
void strokeThin(Canvas canvas, std::span<const Contour> contours, Pixel colour);

}  // namespace raster
