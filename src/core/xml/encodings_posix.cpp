#include "core/xml/encodings.h"

namespace rvm::xml {

// libxml2 is built with iconv here and finds every other encoding itself.
void RegisterOtherEncodings() {}

}  // namespace rvm::xml
