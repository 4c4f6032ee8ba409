// Writing the 3-D page. The geometry goes in as base64 typed arrays (face corners, the
// corner count and organ of each face), the table rows as text; the page's script
// builds the meshes, so the geometry takes about 16 bytes per corner in the file.
#include "tools/reports/view_3d_page.h"

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tools/reports/base64.h"
#include "tools/reports/colour_map.h"
#include "tools/reports/embedded_file.h"
#include "tools/reports/picture_colours.h"
#include "tools/reports/picture_legend.h"
#include "tools/reports/view_3d_library.h"

namespace lumvera {

LUMVERA_EMBED_FILE(lumvera_viewer_script, LUMVERA_VIEWER_SCRIPT)
LUMVERA_EMBED_FILE(lumvera_viewer_style, LUMVERA_VIEWER_STYLE)
LUMVERA_EMBED_FILE(lumvera_viewer_body, LUMVERA_VIEWER_BODY)

namespace {

// The page's script reads the arrays in the browser's byte order, which is little-endian
// on every platform that runs a browser.
static_assert(std::endian::native == std::endian::little);

constexpr int BAR_STOPS = 32;

// A JSON string; '<' escaped so that no "</script" can end the element it stands in.
std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\t') {
      out += "\\t";  // the cells' separator: short, for big tables
    } else if (byte < 0x20 || c == '<') {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string JsonNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

std::string HexColour(Colour c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
  return text;
}

template <typename T>
std::string Base64Of(const std::vector<T>& values) {
  std::string text;
  AppendBase64(values.data(), values.size() * sizeof(T), text);
  return text;
}

// Face corners, corner counts and each face's organ; faces keep the OBJ file's order.
struct PageGeometry {
  std::vector<float> corners;
  std::vector<std::uint32_t> corner_counts;
  std::vector<std::uint32_t> organs;
  std::vector<float> obstacle_corners;
  std::vector<std::uint32_t> obstacle_corner_counts;
};

PageGeometry CollectGeometry(const Picture& picture) {
  const ObjScene& scene = *picture.scene;
  // Faces outside every organ are none in practice; they would show as unanswered.
  std::vector<std::uint32_t> organ_of_face(scene.faces.size(),
                                           static_cast<std::uint32_t>(picture.organs->size()));
  for (std::size_t o = 0; o < picture.organs->size(); ++o)
    for (std::size_t f : (*picture.organs)[o].faces)
      organ_of_face[f] = static_cast<std::uint32_t>(o);
  PageGeometry g;
  g.corners.reserve(scene.corners.size() * 3);
  for (std::size_t f = 0; f < scene.faces.size(); ++f) {
    const ObjFace& face = scene.faces[f];
    for (std::uint32_t i = 0; i < face.corner_count; ++i) {
      const float* p = scene.vertices[scene.corners[face.first_corner + i]].xyz;
      g.corners.insert(g.corners.end(), p, p + 3);
    }
    g.corner_counts.push_back(face.corner_count);
    g.organs.push_back(organ_of_face[f]);
  }
  for (const ObstacleFace& face : picture.obstacles) {
    for (int c = 0; c < face.corner_count; ++c)
      g.obstacle_corners.insert(g.obstacle_corners.end(), face.xyz[c], face.xyz[c] + 3);
    g.obstacle_corner_counts.push_back(static_cast<std::uint32_t>(face.corner_count));
  }
  return g;
}

std::string StringArray(const std::vector<std::string>& texts) {
  std::string out = "[";
  for (std::size_t i = 0; i < texts.size(); ++i) out += (i ? "," : "") + JsonString(texts[i]);
  return out + "]";
}

// The scale as the page draws it: ticks with their place along the bar, and the bar's colours.
std::string ScaleJson(const Ticks& ticks) {
  std::string out = "\"ticks\":[";
  for (std::size_t i = 0; i < ticks.values.size(); ++i)
    out += std::string(i ? "," : "") +
           "{\"at\":" + JsonNumber(ScalePosition(ticks, ticks.values[i])) +
           ",\"label\":" + JsonString(TickLabel(ticks.values[i], ticks.decimals)) + "}";
  out += "],\"barColours\":[";
  for (int s = 0; s <= BAR_STOPS; ++s)
    out += std::string(s ? "," : "") + "\"" +
           HexColour(MapColour(static_cast<double>(s) / BAR_STOPS)) + "\"";
  return out + "]";
}

std::string SceneJson(const Picture& picture, const Ticks& ticks, const double north[3],
                      const OrganTable& table) {
  return "{\"title\":" + JsonString(picture.title) + ",\"caption\":" + JsonString(picture.caption) +
         ",\"unit\":" + JsonString(picture.unit) + "," + ScaleJson(ticks) + ",\"north\":[" +
         JsonNumber(north[0]) + "," + JsonNumber(north[1]) + "," + JsonNumber(north[2]) +
         "],\"metresPerUnit\":" + JsonNumber(picture.metres_per_unit) +
         ",\"header\":" + StringArray(OrganTableHeader(table)) + "}";
}

// The organs' rows, each its cells joined by tabs; read by the page at the first pointing.
std::string RowsJson(const OrganTable& table) {
  std::vector<std::string> rows;
  for (const OrganRow& row : table.rows) {
    std::string line;
    for (const std::string& cell : OrganTableCells(table, row, "-"))
      line += (line.empty() ? "" : "\t") + cell;
    rows.push_back(line);
  }
  return StringArray(rows);
}

// Each array in an element of its own, so that the page decodes it without parsing JSON.
std::string ArraysHtml(const Picture& picture, const Ticks& ticks) {
  std::vector<std::uint8_t> colours;
  for (std::size_t o = 0; o < picture.organs->size(); ++o) {
    const Colour c = OrganColour(picture, ticks, o);
    colours.insert(colours.end(), {c.r, c.g, c.b});
  }
  const PageGeometry g = CollectGeometry(picture);
  const std::pair<const char*, std::string> arrays[] = {
      {"organColours", Base64Of(colours)},
      {"corners", Base64Of(g.corners)},
      {"cornerCounts", Base64Of(g.corner_counts)},
      {"faceOrgans", Base64Of(g.organs)},
      {"obstacleCorners", Base64Of(g.obstacle_corners)},
      {"obstacleCornerCounts", Base64Of(g.obstacle_corner_counts)},
  };
  std::string html;
  for (const auto& [name, text] : arrays)
    html += std::string("<script type=\"text/plain\" id=\"lumvera-") + name + "\">" + text +
            "</script>\n";
  return html;
}

// Text for a raw-text element: "</script" or "<!--" in it would end or confuse the element;
// inside a script's strings and comments "<\/" and "<\!" read the same.
std::string RawScriptText(std::string_view text) {
  std::string out(text);
  for (std::size_t at = out.find('<'); at != std::string::npos; at = out.find('<', at + 1)) {
    const bool closing = out.compare(at + 1, 1, "/") == 0 && at + 8 <= out.size() &&
                         strncasecmp(out.c_str() + at + 2, "script", 6) == 0;
    if (closing || out.compare(at, 4, "<!--") == 0) out.insert(at + 1, "\\");
  }
  return out;
}

}  // namespace

bool WriteView3dPage(const std::string& path, const Picture& picture, const PictureScale& scale,
                     const double north[3], const OrganTable& table, std::string& error) {
  const ThreeLibrary three = EmbeddedThreeLibrary();
  if (!three.present) {
    error = View3dUnavailable();
    return false;
  }
  std::FILE* out = std::fopen(path.c_str(), "w");
  if (out == nullptr) {
    error = "cannot write the 3-D page " + path + " (" + std::strerror(errno) + ")";
    return false;
  }
  const std::string version(three.version);
  const Ticks ticks = PictureTicks(picture, scale);
  const std::string licence = EscapeXml(std::string(three.licence));
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta name=\"generator\" content=\"lumvera-run\">\n<title>" +
      EscapeXml(picture.title) + "</title>\n<style>\n" + std::string(lumvera_viewer_style_text()) +
      "</style>\n</head>\n<body>\n" + std::string(lumvera_viewer_body_text()) +
      "<details id=\"licence\"><summary>three.js " + version + " (MIT licence)</summary><pre>" +
      licence + "</pre></details>\n" + "<script type=\"application/json\" id=\"lumvera-scene\">" +
      SceneJson(picture, ticks, north, table) + "</script>\n" +
      "<script type=\"application/json\" id=\"lumvera-rows\">" + RowsJson(table) + "</script>\n" +
      ArraysHtml(picture, ticks);
  std::fputs(page.c_str(), out);
  page = "<script type=\"text/plain\" id=\"three-module\">" + RawScriptText(three.module) +
         "</script>\n<script type=\"text/plain\" id=\"three-orbit-controls\">" +
         RawScriptText(three.orbit_controls) + "</script>\n<script type=\"module\">\n" +
         RawScriptText(lumvera_viewer_script_text()) + "</script>\n</body>\n</html>\n";
  std::fputs(page.c_str(), out);
  bool failed = std::ferror(out) != 0;
  failed = std::fclose(out) != 0 || failed;
  if (failed) {
    error = "cannot write the 3-D page " + path;
    return false;
  }
  return true;
}

}  // namespace lumvera
