/*
 * Chooses one record from a list and answers the base class's questions about texture names from
 * it. The list and the wanted id are stored separately and may arrive in either order before
 * initialize, which brings them together. After that, a new id swaps the record and redraws.
 */
#include "engine/widgets/StatusButton.h"

#include <stdexcept>

namespace tarvine {

using platform::Value;

const platform::ClassInfo& StatusButton::staticClassInfo() {
  using B = StatusButton;
  static const auto info =
      platform::ClassBuilder<B>("StatusButton", &SkinButton::staticClassInfo())
          .custom(
              "statusId", [](const B& b) { return b.statusId(); }, [](B& b, const Value& v) { b.setStatusId(v); })
          .custom(
              "status", [](const B& b) { return b.status(); }, [](B& b, const Value& v) { b.setStatus(v); })
          .build();
  return info;
}

StatusButton::StatusButton() = default;
StatusButton::~StatusButton() = default;

std::string StatusButton::textureNameOf(const std::string& state) const {
  // An empty name stands for no record, an unknown state or a record without that texture.
  if (mCurrentStatus.isNullish()) return {};
  const char* key = state == STATE_UP         ? "defaultName"
                    : state == STATE_HOVER    ? "hoverName"
                    : state == STATE_DOWN     ? "downName"
                    : state == STATE_DISABLED ? "disabledName"
                                              : nullptr;
  if (!key) return {};
  Value name = mCurrentStatus.get(key);
  return name.isNullish() ? std::string() : name.toString();
}

void StatusButton::initialize() {
  if (!mStatus.isArray() || mStatus.length() == 0) throw std::invalid_argument("Status must not be empty!");
  // The first record is the fallback when no id is set or none matches.
  mCurrentStatus = mStatus.at(0);
  if (!mStatusId.isNull()) {
    for (size_t i = 0; i < mStatus.length(); ++i) {
      Value record = mStatus.at(i);
      if (record.get("statusId").looseEquals(mStatusId)) {
        mCurrentStatus = record;
        break;
      }
    }
  }
  buildSkinAndIcon();
}

void StatusButton::setCurrentState(const std::string& state) {
  // The check comes first, so a state it throws on is neither stored nor drawn.
  ButtonState::check(state);
  storeState(state);
  showSkinAndIcon(state);
}

void StatusButton::setStatus(const Value& records) {
  if (records.isNullish() || records.sameReference(mStatus)) return;
  // Stores the list without touching the record in use; that changes in initialize or with a new
  // statusId.
  mStatus = records;
}

void StatusButton::setStatusId(const Value& id) {
  if (id.isNullish() || id.looseEquals(mStatusId)) return;
  // Kept even when nothing matches yet, so that initialize can look it up later; an unmatched id
  // leaves the current record as it is.
  mStatusId = id;
  if (!mStatus.isArray() || mStatus.length() == 0) return;
  for (size_t i = 0; i < mStatus.length(); ++i) {
    Value record = mStatus.at(i);
    if (record.get("statusId").looseEquals(id)) {
      mCurrentStatus = record;
      setCurrentState(STATE_UP);
      return;
    }
  }
}

}  // namespace tarvine
