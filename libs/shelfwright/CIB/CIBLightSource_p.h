#pragma once

// What the light-source sensing and its parameter making both read: the
// white points the estimate is measured against and the colour triple of the
// reference tables.

// White points of 3000, 4000, 5000, 5500, 6000, 7000 and 8000 K.
inline constexpr double kLseWhiteCb[7] = {-32.17, -19.0053, -5.83098, 0, 5, 13, 21};
inline constexpr double kLseWhiteCr[7] = {25.8, 15.40767, 5.029829, 0, -6, -18, -30};

struct LseRgb {
    double r, g, b;
};
