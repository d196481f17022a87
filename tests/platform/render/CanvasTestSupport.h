#pragma once

// The screen rectangle the canvases give a named UI element, as laid out now.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/object/GameObject.h"
#include "platform/render/CanvasCollector.h"

namespace render_test {

// The first element of that name in drawing order; a failure and an empty rectangle when none is.
inline engine::Rect LaidOutRect(const std::string& name) {
  engine::QuadBatch quads;
  std::vector<engine::CanvasCollector::Element> elements;
  engine::CanvasCollector::Collect(nullptr, quads, &elements);
  for (const auto& e : elements)
    if (e.object->Name() == name) return e.rect;
  ADD_FAILURE() << name << " was not laid out";
  return {};
}

}  // namespace render_test
