/*
 * Reads account replies leniently: a wrong shape or type turns into empty text or an empty record
 * instead of an error, so callers test for emptiness.
 */
#include "shell/account/AccountReply.h"

#include <map>

#include "shell/app/ObjectHelpers.h"

namespace kestrova::shell {

namespace {

// Folds null, maps and arrays into "", so a caller handles a missing member and an unusable one
// alike.
std::string textOf(const platform::Value& v) {
  if (v.isNullish() || v.isMap() || v.isArray()) return {};
  return v.toString();
}

}  // namespace

std::string AccountReply::codeText(const platform::Value& reply) {
  if (!reply.isMap()) return {};
  return textOf(reply.get("code"));
}

std::string AccountReply::CodeToMsg(const std::string& code) {
  static const std::map<std::string, std::string> messages = {
      {"400", "验证失败"},
      {"401", "昵称已经存在"},
      {"402", "昵称格式不正确（由2-20个字组成，包含中文、英文、数字以及下划线和减号。"},
      {"403", "已经注册"},
      {"201", "验证码错误"},
      {"101", "手机号码已被注册"},
      {"102", "创建验证码失败"},
      {"200", "请输入短信验证码"},
      {"300", "第三方登录失败"},
  };
  auto it = messages.find(code);
  // Codes are compared as text, so "0400" is not "400"; an unlisted or empty code gets the general
  // message.
  return it == messages.end() ? "其他错误" : it->second;
}

AccountReply::SignInRecord AccountReply::signInRecord(const platform::Value& reply) {
  SignInRecord record;
  platform::Value data = reply.isMap() ? reply.get("data") : platform::Value();
  if (!data.isMap()) return record;
  record.userId = textOf(data.get("id"));
  record.nickname = textOf(data.get("nickname"));
  std::string token = textOf(data.get("tokenId"));
  // An empty token is left as none, so has-a-token is a single test on the optional.
  if (!token.empty()) record.tokenId = token;
  return record;
}

std::string AccountReply::message(const platform::Value& reply) {
  // Unlike the code, a numeric msg is not converted; it counts as no message.
  if (!reply.isMap() || !reply.get("msg").isString()) return {};
  return ObjectHelpers::removeHTML(reply.get("msg").toString());
}

}  // namespace kestrova::shell
