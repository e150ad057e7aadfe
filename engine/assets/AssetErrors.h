#pragma once
// The error ids that the asset store and the request queue write with their
// error log lines.

namespace tarvine {

class AssetErrors {
 public:
  AssetErrors() = delete;

  // JSON that does not decode: a reply, a record of a material block.
  static constexpr int kJsonUnreadable = 9000;
  // XML that does not parse, or an atlas or font document that cannot be used.
  static constexpr int kXmlUnreadable = 9001;
  // An asset that cannot be made from its data (factory, texture, atlas).
  static constexpr int kAssetUnprocessable = 9002;
  // A character atlas whose character record is not in the store.
  static constexpr int kBundleRecordMissing = -9002;
};

}  // namespace tarvine
