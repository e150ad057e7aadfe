#include "platform/runtime/URLRequest.h"

namespace platform {

double URLRequestDefaults::connectTimeout = 15000;
double URLRequestDefaults::idleTimeout = 30000;

const ClassInfo& URLRequest::staticClassInfo() {
  static const ClassInfo info = ClassBuilder<URLRequest>("URLRequest", &Object::staticClassInfo())
                                    .field("url", &URLRequest::url)
                                    .field("method", &URLRequest::method)
                                    .field("contentType", &URLRequest::contentType)
                                    .field("followRedirects", &URLRequest::followRedirects)
                                    .field("idleTimeout", &URLRequest::idleTimeout)
                                    .build();
  return info;
}

}  // namespace platform
