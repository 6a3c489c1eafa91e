#pragma once

// A two-dimensional edge (a segment) from (x0, y0) to (x1, y1).
struct RKEdge2D {
  float x0 = 0.0f;
  float y0 = 0.0f;
  float x1 = 0.0f;
  float y1 = 0.0f;
};
