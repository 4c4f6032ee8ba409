// Directional light sources after the specification file has been read.
#include "specification/light_sources.h"

#include <cmath>

#include "geometry/vector.h"
#include "model/message.h"
#include "model/settings.h"

namespace lumvera {

namespace {

void PrepareLightSourceAxes(LightSource& source) {
  Normalize(source.direction);  // leaves a zero vector alone
  for (float& component : source.direction) component = -component;
  if (std::fabs(source.direction[1]) > 0.999f) {
    source.xvec[0] = 0.0f;
    source.xvec[1] = 0.0f;
    source.xvec[2] = 1.0f;
  } else {
    const float up[3] = {0.0f, 1.0f, 0.0f};
    CrossProduct(source.direction, up, source.xvec);
    Normalize(source.xvec);
  }
  CrossProduct(source.direction, source.xvec, source.yvec);
}

}  // namespace

void PrepareLightSources(FieldSettings& settings, const MessageSink& messages) {
  const int count = settings.light_source_count;
  if (count <= 0) return;
  LightSource* sources = settings.light_sources;
  float sum = 0.0f;
  for (int i = 0; i < count; ++i) sum += sources[i].weight;
  for (int i = 0; i < count; ++i) PrepareLightSourceAxes(sources[i]);
  if (!(sum > 0.0f)) {
    // Shares cannot be formed from intensities that add up to nothing; an even
    // split keeps every source lit instead of dividing by zero.
    LumveraMessage(messages, MessageLevel::WARNING,
                   "light source intensities add up to %g. All sources get equal shares.\n", sum);
    for (int i = 0; i < count; ++i) sources[i].weight = 1.0f / static_cast<float>(count);
    return;
  }
  for (int i = 0; i < count; ++i) sources[i].weight /= sum;
}

}  // namespace lumvera
