// Query collection: data blocks of polygons and the turtle's module
// primitives, each entered into the grid as it arrives.
#include "field/process_comm_module.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "comm/communication.h"
#include "field/module_primitives.h"
#include "geometry/grid.h"
#include "geometry/primitive.h"
#include "geometry/vector.h"
#include "light/light_scene.h"
#include "light/query_list.h"
#include "light/shoot_from_query.h"
#include "model/message.h"
#include "model/settings.h"
#include "specification/material.h"
#include "text/tokenizer.h"

namespace lumvera {

namespace {

// A parameter value truncated toward zero; values beyond the int range are
// clamped to it and a NaN counts as 0, so no value of the master is undefined.
int TruncateToInt(float value) {
  if (!(value == value)) return 0;
  if (value >= 2147483647.0f) return INT_MAX;
  if (value <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(value);
}

// Starts the module's query: its ray counts (rays from objects) are its
// parameters' values.
Query& StartModuleQuery(LightScene& scene, int master, int module_id, const CommModule& comm) {
  Query& query = StartQuery(scene, master, module_id, comm.parameter_count);
  for (int k = 0; k < scene.settings.spectrum_samples && k < MAX_SPECTRUM_SAMPLES; ++k) {
    query.ray_counts[k] = k < comm.parameter_count ? TruncateToInt(comm.parameters[k].value) : 0;
  }
  return query;
}

// One query per fan triangle (v0, v[d+1], v[d+2]) of the polygon.
Status AddPolygonFan(LightScene& scene, int master, int module_id, ModulePair two_modules,
                     const float (*vertex)[3], int n) {
  const FieldSettings& settings = scene.settings;
  const CommModule& comm = two_modules[0];
  Status status = EnsureQueryCapacity(scene, n - 2);
  if (!status.ok()) return status;
  for (int d = 0; d + 2 < n; ++d) {
    float triangle[9];
    for (int c = 0; c < 3; ++c) {
      triangle[c] = vertex[0][c];
      triangle[3 + c] = vertex[d + 1][c];
      triangle[6 + c] = vertex[d + 2][c];
    }
    Query& query = StartModuleQuery(scene, master, module_id, comm);
    int top_mat = -1;
    int bot_mat = -1;
    Primitive* prim = nullptr;
    status = AddTriangleByVertices(scene, triangle, two_modules[1], settings.material_parameter,
                                   &prim, &top_mat, &bot_mat);
    if (!status.ok()) return status;
    if (prim == nullptr) {
      LumveraMessage(scene.messages, MessageLevel::WARNING,
                     "didn't manage to add a triangle to the grid.\n");
      continue;
    }
    AssignMaterials(settings, *prim, top_mat, bot_mat);
    if (comm.parameter_count > 0) query.primitive = prim;
    if (settings.rays_from_objects) SetTriangleEmission(settings, *prim, query);
    CommitQuery(scene);
  }
  return {};
}

// Reads x, y, z from the first three blank- or tab-separated tokens; false
// when the line holds fewer than three.
bool ParseVertex(char* line, float out[3]) {
  char* cursor = line;
  for (int c = 0; c < 3; ++c) {
    const char* token = NextToken(&cursor, " \t\r");
    if (token == nullptr) return false;
    out[c] = TokenToFloat(token);
  }
  return true;
}

// The data-block path; *read is true when at least one polygon of three or
// more vertices was read, which makes the following module unused. Each line
// is read where the link received it: it is done with before the next is read.
Status ProcessDataBlock(LightScene& scene, FieldLink& link, int master, int module_id,
                        ModulePair two_modules, bool* read) {
  *read = false;
  int line_master = master;
  char* line = NextStringFromMaster(link, &line_master);
  if (line == nullptr) return {};
  if (scene.settings.verbose != 0)
    LumveraMessage(scene.messages, MessageLevel::PROGRESS, "expecting triangles.\n");
  bool triangles_read = false;
  float vertex[MAX_POLYGON_VERTICES][3];
  while (line != nullptr) {
    if (std::strcmp(line, "polygon") != 0) {
      line = NextStringFromMaster(link, &line_master);
      continue;
    }
    int n = 0;
    // Vertex lines up to a line that is no vertex, which stays current: a
    // word is examined again (so "polygon" starts the next polygon), a short
    // line is skipped.
    while ((line = NextStringFromMaster(link, &line_master)) != nullptr) {
      if (std::isalpha(static_cast<unsigned char>(line[0]))) break;
      if (!ParseVertex(line, vertex[n])) break;
      if (++n == MAX_POLYGON_VERTICES) {
        LumveraMessage(scene.messages, MessageLevel::WARNING,
                       "WARNING! Maximum number (20) of triangles per module reached!\n");
        break;
      }
    }
    if (n >= 3) {
      triangles_read = true;
      Status status = AddPolygonFan(scene, master, module_id, two_modules, vertex, n);
      if (!status.ok()) return status;
    }
    if (line != nullptr && !std::isalpha(static_cast<unsigned char>(line[0]))) {
      // The line that ended the vertex list is no polygon: skip it.
      line = NextStringFromMaster(link, &line_master);
    }
  }
  if (!triangles_read && scene.settings.verbose != 0) {
    LumveraMessage(scene.messages, MessageLevel::PROGRESS,
                   "no triangles read. Trying to process the module behind ?E.\n");
  }
  *read = triangles_read;
  return {};
}

bool TurtleComplete(const MessageSink& messages, const TurtleState& turtle) {
  if (turtle.position_count < 3) {
    LumveraMessage(messages, MessageLevel::WARNING,
                   "turtle position wasn't sent to the environment.\n");
    return false;
  }
  if (turtle.heading_count < 3) {
    LumveraMessage(messages, MessageLevel::WARNING,
                   "turtle heading wasn't sent to the environment.\n");
    return false;
  }
  if (turtle.up_count < 3) {
    LumveraMessage(messages, MessageLevel::WARNING,
                   "turtle up vector wasn't sent to the environment.\n");
    return false;
  }
  return true;
}

float ParameterOrZero(const CommModule& module, int k) {
  return k < module.parameter_count ? module.parameters[k].value : 0.0f;
}

// The emitting rhombus of a rays-from-objects query, from its 'P' module.
void SetRhombusEmission(const FieldSettings& settings, Query& query, const TurtleState& turtle,
                        const CommModule& p) {
  const float w = ParameterOrZero(p, 0);
  const float l = ParameterOrZero(p, 1);
  query.emission_area = w * l;
  for (int c = 0; c < 3; ++c) {
    query.emission_origin[c] = turtle.position[c];
    query.emission_normal[c] = turtle.up[c];
    query.emission_edge1[c] = w * turtle.heading[c] + (0.5f * l) * turtle.left[c];
    query.emission_edge2[c] = w * turtle.heading[c] - (0.5f * l) * turtle.left[c];
  }
  query.emission_exponent =
      p.parameter_count == 3 ? p.parameters[2].value : settings.default_emission_exponent;
}

void ChangeLightSpectrum(FieldSettings& settings, const MessageSink& messages,
                         const CommModule& l) {
  std::string text = "Changing light spectrum to: ";
  char value[32];
  for (int k = 0; k < settings.spectrum_samples && k < l.parameter_count; ++k) {
    settings.source_spectrum[k].intensity = l.parameters[k].value;
    std::snprintf(value, sizeof value, "%g, ", static_cast<double>(l.parameters[k].value));
    text += value;
  }
  Tell(messages, MessageLevel::WARNING, "%s\n", text.c_str());
}

Status ProcessTurtleModule(LightScene& scene, int master, int module_id, ModulePair two_modules,
                           const TurtleState& turtle) {
  FieldSettings& settings = scene.settings;
  if (!TurtleComplete(scene.messages, turtle)) return {};
  const CommModule& comm = two_modules[0];
  const CommModule& following = two_modules[1];
  bool committed = false;
  if (comm.parameter_count > 0) {
    Status status = EnsureQueryCapacity(scene, 1);
    if (!status.ok()) return status;
    Query& query = StartModuleQuery(scene, master, module_id, comm);
    if (settings.rays_from_objects) {
      if (turtle.left_count < 3) {
        LumveraMessage(scene.messages, MessageLevel::WARNING,
                       "turtle left vector wasn't sent to the environment.\n");
        return {};
      }
      if (following.symbol[0] != 'P') {
        LumveraMessage(scene.messages, MessageLevel::WARNING,
                       "only 'P' can follow a query in rays-from-object mode.\n");
        return {};
      }
      SetRhombusEmission(settings, query, turtle, following);
    }
    CommitQuery(scene);
    committed = true;
    // The object of a rays-from-objects query emits light; it is no obstacle.
    if (settings.rays_from_objects) return {};
  }
  if (following.symbol[0] == 'L') {
    ChangeLightSpectrum(settings, scene.messages, following);
    return {};
  }
  int top_mat = -1;
  int bot_mat = -1;
  Primitive* prim = nullptr;
  Status status = AddModulePrimitive(scene, turtle, following, &prim, &top_mat, &bot_mat);
  if (!status.ok()) return status;
  QueryList& list = scene.queries;
  if (prim == nullptr) {
    if (committed) --list.count;
    return {};
  }
  AssignMaterials(settings, *prim, top_mat, bot_mat);
  if (comm.parameter_count > 0) list.queries[list.count - 1].primitive = prim;
  return {};
}

}  // namespace

Status ProcessCommModule(LightScene& scene, FieldLink& link, int master, int module_id,
                         ModulePair two_modules, const TurtleState& turtle) {
  bool read = false;
  Status status = ProcessDataBlock(scene, link, master, module_id, two_modules, &read);
  if (!status.ok() || read) return status;
  return ProcessTurtleModule(scene, master, module_id, two_modules, turtle);
}

}  // namespace lumvera
