#pragma once
// The writer's colour decorrelation: a 3x3 transform whose rows are the
// colour covariance's eigenvectors (largest eigenvalue first).

#include <array>
#include <cstdint>

#include "images/apt/apt_plane_set.h"

namespace quarix::apt {

// The eigenvalues (decreasing) and unit eigenvectors (rows) of a symmetric
// 3x3 matrix by Jacobi rotations; false when the result is not finite.
bool symmetricEigen(const std::array<double, 9>& matrix, std::array<double, 3>& values,
                    std::array<double, 9>& vectors);

// Derives the transform from the real area of the set's three planes and
// applies it to every padded pixel. False (nothing changed) when the colour
// covariance is degenerate or a coded value would fall outside 0..255:
// the set is then coded without a transform.
bool decorrelate(const PlaneBuffer& buffer, std::array<int32_t, 9>& transform);

}  // namespace quarix::apt
