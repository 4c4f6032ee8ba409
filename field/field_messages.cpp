// The field program's sink on the standard error stream and its preprocessor.
#include "field/field_messages.h"

#include <cstdio>
#include <string>

#include "light/light_scene.h"
#include "platform/preprocess.h"

namespace lumvera {

const MessageSink& StandardErrorSink() {
  static const MessageSink sink = [](MessageLevel, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
  };
  return sink;
}

void ConnectFieldScene(LightScene& scene) {
  scene.messages = StandardErrorSink();
  scene.preprocess = [](const std::string& path, std::string& text) {
    return PreprocessFile(path, text);
  };
}

}  // namespace lumvera
