/*
 * Gives the process-wide transfer limits their starting values and registers the request's scalar
 * fields by name; the body and the header list are not registered.
 */
#include "platform/runtime/URLRequest.h"

namespace platform {

// These are constant expressions, set before any code runs, so a request built during static
// initialisation already reads the right limits.
double URLRequestDefaults::connectTimeout = 15000;
double URLRequestDefaults::idleTimeout = 30000;
double URLRequestDefaults::totalTimeout = 600000;
// Together with the window below this asks for 1024 * 30 = 30720 bytes in each 30-second window.
double URLRequestDefaults::minTransferRate = 1024;
double URLRequestDefaults::rateWindow = 30000;
double URLRequestDefaults::maxReplySize = 128.0 * 1024 * 1024;

const ClassInfo& URLRequest::staticClassInfo() {
  static const ClassInfo info = ClassBuilder<URLRequest>("URLRequest", &Object::staticClassInfo())
                                    .field("url", &URLRequest::url)
                                    .field("method", &URLRequest::method)
                                    .field("contentType", &URLRequest::contentType)
                                    .field("followRedirects", &URLRequest::followRedirects)
                                    .field("connectTimeout", &URLRequest::connectTimeout)
                                    .field("idleTimeout", &URLRequest::idleTimeout)
                                    .field("totalTimeout", &URLRequest::totalTimeout)
                                    .field("minTransferRate", &URLRequest::minTransferRate)
                                    .field("rateWindow", &URLRequest::rateWindow)
                                    .field("maxReplySize", &URLRequest::maxReplySize)
                                    .build();
  return info;
}

}  // namespace platform
