#pragma once
// The rows of VARNO1's effect table whose networks are built: the matrix
// test plays each of them with every kind of source its flags allow, and
// the benchmark table times each. A row joins this list with its builder;
// once the list holds all 20 rows, a row without a builder fails the
// matrix, and until then the matrix checks that every row left out is
// still refused as not built.

#include <array>

inline constexpr std::array kBuiltEffects = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,
                                             10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
