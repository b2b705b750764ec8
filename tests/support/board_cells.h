#pragma once
// Where a test presses to hit a board cell: the middle of metre m's cell on the press grid
// (103 x 81 from the picture's corner, six to a row), in picture coordinates.

namespace battues::testing {

inline int cellCentreX(int m) { return (m - 1) % 6 * 103 + 50; }
inline int cellCentreY(int m) { return (m - 1) / 6 * 81 + 40; }

}  // namespace battues::testing
