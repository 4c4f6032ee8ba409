// What happens where a ray strikes a surface: absorption, Russian roulette,
// the depth limit, and the choice of the reflected or transmitted ray.
#pragma once

#include <cstdint>

#include "light/random.h"
#include "light/ray.h"
#include "lumvera/message.h"

namespace lumvera {

struct FieldSettings;
struct Primitive;
struct Material;
struct WalkContext;

// The struck surface as an interaction sees it: its two sides' materials
// ([0] where the normal points, [1] the other side) and the light it has
// absorbed per spectrum sample, to add to.
struct StruckSurface {
  const Material* const* materials;
  float* absorbed;
};

// A ray carrying all spectrum samples at once ("one ray per spectrum").
// `norm` is the primitive's normal as stored; it is turned to face the
// incoming ray when the back side was struck. Draws from the walk's stream
// and counts the interaction in the walk. Returns 1 when the ray goes on (the
// record then holds the spawned ray) and 0 when it ends; a lobe that cannot
// be drawn also sets the walk's failure.
std::int32_t ScatterSpectrum(WalkContext& walk, Ray& ray, std::int32_t depth, float t,
                             float norm[3], const StruckSurface& surface);

// The same for a ray carrying the single sample `ray.sample`, whose weight is
// ray_spectrum[0].
std::int32_t ScatterSample(WalkContext& walk, Ray& ray, std::int32_t depth, float t, float norm[3],
                           const StruckSurface& surface);

// What SampleLobeDirection returns for an axis without a component of at
// least 0.5 (not of unit length), around which no lobe can be drawn; and the
// text a walk that met one fails with.
constexpr float LOBE_WITHOUT_AXIS = -1.0f;
constexpr const char* LOBE_FAILURE = "radiance - internal error 1e.";

// Draws a unit direction around the unit `axis` from the lobe of the
// settings' reflectance model with the given exponent and writes it to
// `result` (which may alias `axis`); returns the angle beta between the two,
// in radians. A negative exponent gives the axis itself and draws nothing.
float SampleLobeDirection(const FieldSettings& settings, const MessageSink& messages,
                          RandomStream& random, const float axis[3], float exponent,
                          float result[3]);

}  // namespace lumvera
