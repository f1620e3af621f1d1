// The box-pruned farthest-point search of the Douglas-Peucker pass keeps
// exactly the points of the plain scan: finely sampled arcs (the finishing
// contours' fillets), noisy lines, ties and far coordinates, at tolerances
// around the sampling's own deviation.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "zone/detail/simplify_passes.hpp"

namespace zt {
namespace {

// The pass with the plain scan on every range (the search it replaces).
std::vector<int> plain_kept(const std::vector<Point2d>& run, double tau2) {
  const auto m = static_cast<std::int32_t>(run.size());
  std::vector<int> keep(run.size(), 0);
  keep[0] = keep[run.size() - 1] = 1;
  std::vector<std::pair<std::int32_t, std::int32_t>> stack{{0, m - 1}};
  while (!stack.empty()) {
    const auto [i, j] = stack.back();
    stack.pop_back();
    const detail::Segment chord(run[i], run[j]);
    double best = tau2 * chord.scale;
    std::int32_t far = -1;
    detail::scan_farthest(run.data(), i + 1, j - 1, chord, best, far);
    if (far < 0) continue;
    keep[static_cast<std::size_t>(far)] = 1;
    if (far - i > 1) stack.emplace_back(i, far);
    if (j - far > 1) stack.emplace_back(far, j);
  }
  return keep;
}

std::vector<int> pruned_kept(const std::vector<Point2d>& run, double tau2) {
  std::vector<int> keep(run.size(), 0);
  std::vector<std::pair<std::int32_t, std::int32_t>> stack;
  detail::BlockBoxes boxes;
  detail::douglas_peucker(
      run.data(), static_cast<std::int32_t>(run.size()), tau2,
      [&](std::int32_t k) { keep[static_cast<std::size_t>(k)] = 1; }, stack, boxes);
  return keep;
}

TEST(DouglasPeuckerPruning, KeepsThePlainScansPoints) {
  constexpr int kCases = 400;
  std::mt19937_64 rng(18);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (int c = 0; c < kCases; ++c) {
    SCOPED_TRACE("case " + std::to_string(c));
    const int n = 2 + static_cast<int>(u(rng) * (c % 4 == 0 ? 6000 : 900));
    const double far = c % 5 == 0 ? 40000.0 : 0.0, r = 0.5 + 10 * u(rng);
    const double noise = c % 3 == 0 ? 1e-4 * u(rng) : 0.0;
    std::vector<Point2d> run;
    for (int k = 0; k < n; ++k) {
      const double t = static_cast<double>(k) / n;
      Point2d p = c % 2 ? Point2d{far + r * std::cos(6.28 * t), far + r * std::sin(6.28 * t)}  // closed arc
                        : Point2d{far + 50 * t, far + std::round(t * 7) * 0.25};             // steps: ties
      p.x += noise * (u(rng) - 0.5);
      p.y += noise * (u(rng) - 0.5);
      // Single precision, as the files hold them.
      run.push_back({static_cast<double>(static_cast<float>(p.x)), static_cast<double>(static_cast<float>(p.y))});
    }
    const double tau = std::pow(10.0, -1 - 4 * u(rng));
    ASSERT_EQ(pruned_kept(run, tau * tau), plain_kept(run, tau * tau));
  }
}

}  // namespace
}  // namespace zt
