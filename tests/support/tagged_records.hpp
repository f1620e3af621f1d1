// Records written as text in test data: "x,y" or "x,y,tag" words (tag 0 when
// left out) separated by blanks, "S" for a separator record. Numbers as Num
// reads them; one ending in '+' stands for the next double above it.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "core/points.hpp"
#include "support/case_rows.hpp"

namespace zt::test {

inline double record_number(std::string s) {
  const bool up = s.size() > 1 && s.back() == '+';
  if (up) s.pop_back();
  return up ? std::nextafter(Num(s), INFINITY) : Num(s);
}

inline std::vector<TaggedPoint> tagged_records(const std::string& text) {
  std::vector<TaggedPoint> out;
  for (const std::string& w : Split(text)) {
    const std::vector<std::string> v = Parts(w, ',');
    out.push_back(w == "S" ? TaggedPoint::separator()
                           : TaggedPoint(v.size() > 2 ? std::stoi(v[2]) : 0, record_number(v.at(0)),
                                         record_number(v.at(1))));
  }
  return out;
}

}  // namespace zt::test
