#pragma once
// Path builders for the shapes the pictures are made of.
#include "engine/canvas.h"

namespace engine::raster {

std::vector<Pt> circle_pts(Pt c, float r);
std::vector<Pt> ellipse_pts(Pt c, float rx, float ry);
// Arc from angle a0 to a1 (radians, y down so positive turns clockwise on screen).
std::vector<Pt> arc_pts(Pt c, float r, float a0, float a1);
std::vector<Pt> rounded_rect_pts(float x0, float y0, float x1, float y1, float r);
// Polygon with every corner rounded by radius r.
std::vector<Pt> rounded_polygon(const std::vector<Pt>& corners, float r);
// Cubic Bezier from a to d, n segments.
std::vector<Pt> cubic_pts(Pt a, Pt b, Pt c, Pt d, int n = 16);
std::vector<Pt> star_corners(Pt c, float outer, float inner, int points = 5, float rotation = -pi / 2);

Path circle(Pt c, float r);
Path ellipse(Pt c, float rx, float ry);
Path ring(Pt c, float r_outer, float r_inner);
Path rect(float x0, float y0, float x1, float y1);
Path rounded_rect(float x0, float y0, float x1, float y1, float r);
Path polygon(const std::vector<Pt>& pts);
Path star(Pt c, float outer, float inner, float corner = 0.f);

}  // namespace engine::raster
