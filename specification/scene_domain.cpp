// Boxes, domains and the domain chosen around a scene.
#include "specification/scene_domain.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "specification/light_specification.h"

namespace lumvera {

namespace {

// Space left around everything, as a share of its largest extent.
constexpr double MARGIN = 0.02;
// Cells per triangle of a derived grid, and the most cells along one axis and in all.
constexpr double CELLS_PER_TRIANGLE = 4;
constexpr int MAX_AXIS_CELLS = 256;
constexpr double MAX_CELLS = 2e6;

// Numbers as a specification file holds them: seven digits, read back exactly.
std::string Text(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.7g", value);
  return text;
}

float AsWritten(double value) { return std::strtof(Text(value).c_str(), nullptr); }

double LargestExtent(const Box& box) {
  double largest = 0;
  for (int c = 0; c < 3; ++c) largest = std::max(largest, box.high[c] - box.low[c]);
  return largest > 0 ? largest : 1;
}

// The box grown by the margin, its sides on multiples of a round step of about a
// thousandth of its size.
Box RoundedBox(const Box& box) {
  const double largest = LargestExtent(box);
  const double margin = MARGIN * largest;
  const double step = std::pow(10.0, std::floor(std::log10(largest)) - 2);
  Box rounded = box;
  for (int c = 0; c < 3; ++c) {
    // A quotient a rounding error away from a whole number is that number.
    rounded.low[c] = std::floor((box.low[c] - margin) / step + 1e-9) * step;
    rounded.high[c] = std::ceil((box.high[c] + margin) / step - 1e-9) * step;
  }
  return rounded;
}

void SetFromBox(Domain& domain, const Box& box) {
  for (int c = 0; c < 3; ++c) {
    domain.position[c] = AsWritten(box.low[c]);
    domain.size[c] = AsWritten(box.high[c] - box.low[c]);
  }
}

}  // namespace

bool InsideDomain(const Domain& domain, const double point[3]) {
  for (int c = 0; c < 3; ++c) {
    const float low = domain.position[c];
    const float high = domain.position[c] + domain.size[c];
    if (!(point[c] >= low && point[c] <= high)) return false;
  }
  return true;
}

std::string PointText(const double point[3]) {
  return "(" + Text(point[0]) + ", " + Text(point[1]) + ", " + Text(point[2]) + ")";
}

void AddToBox(Box& box, const float point[3]) {
  for (int c = 0; c < 3; ++c) {
    if (box.empty || point[c] < box.low[c]) box.low[c] = point[c];
    if (box.empty || point[c] > box.high[c]) box.high[c] = point[c];
  }
  box.empty = false;
}

void AddToBox(Box& box, const Box& other) {
  if (other.empty) return;
  const float low[3] = {static_cast<float>(other.low[0]), static_cast<float>(other.low[1]),
                        static_cast<float>(other.low[2])};
  const float high[3] = {static_cast<float>(other.high[0]), static_cast<float>(other.high[1]),
                         static_cast<float>(other.high[2])};
  AddToBox(box, low);
  AddToBox(box, high);
}

Domain DomainFromSpecification(const LightSpecification& spec) {
  Domain domain;
  for (int c = 0; c < 3; ++c) {
    domain.size[c] = spec.domain_size[c];
    domain.position[c] = spec.position[c];
    domain.cells[c] = spec.grid_size[c];
  }
  return domain;
}

Domain HoldingDomain(const Domain& domain, const Box& everything) {
  Box box = RoundedBox(everything);
  for (int c = 0; c < 3; ++c) {
    box.low[c] = std::min<double>(box.low[c], domain.position[c]);
    box.high[c] = std::max<double>(box.high[c], domain.position[c] + domain.size[c]);
  }
  Domain holding = domain;
  SetFromBox(holding, box);
  return holding;
}

Domain DerivedDomain(const Box& everything, std::size_t triangles) {
  Domain domain;
  SetFromBox(domain, RoundedBox(everything));
  const double wanted =
      std::min(MAX_CELLS, std::max(1.0, CELLS_PER_TRIANGLE * static_cast<double>(triangles)));
  const double volume = static_cast<double>(domain.size[0]) * domain.size[1] * domain.size[2];
  const double side = std::cbrt(volume / wanted);
  for (int c = 0; c < 3; ++c) {
    const double cells = side > 0 ? std::round(domain.size[c] / side) : 1;
    domain.cells[c] = static_cast<int>(std::clamp(cells, 1.0, static_cast<double>(MAX_AXIS_CELLS)));
  }
  return domain;
}

std::string DomainSizeText(const Domain& domain) {
  return "domain size: " + Text(domain.size[0]) + "x" + Text(domain.size[1]) + "x" +
         Text(domain.size[2]);
}

std::string PositionText(const Domain& domain) {
  return "position: " + Text(domain.position[0]) + " " + Text(domain.position[1]) + " " +
         Text(domain.position[2]);
}

std::string GridSizeText(const Domain& domain) {
  return "grid size: " + std::to_string(domain.cells[0]) + "x" + std::to_string(domain.cells[1]) +
         "x" + std::to_string(domain.cells[2]);
}

}  // namespace lumvera
