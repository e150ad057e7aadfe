/*
 * Connects layout element names to the widget classes that implement them, through one
 * registration call per widget. The strings are what layouts refer to, so they must stay as spelt
 * even where they differ from the class name.
 */
#include "engine/widgets/Widgets.h"

#include "engine/layout/UITemplate.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Dialog.h"
#include "engine/widgets/HSlide.h"
#include "engine/widgets/ImageButton.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/LagreImageView.h"
#include "engine/widgets/ProgressBar.h"
#include "engine/widgets/StatusButton.h"
#include "engine/widgets/TextInput.h"
#include "engine/widgets/TimelineBar.h"
#include "engine/widgets/VSlide.h"

namespace tarvine {

void Widgets::registerViews() {
  UITemplate::registerView<ImageView>("Image");
  UITemplate::registerView<LagreImageView>("LagreImage");
  UITemplate::registerView<Button>("Button");
  UITemplate::registerView<ImageButton>("ImageButton");
  UITemplate::registerView<StatusButton>("StatusButton");
  // This name begins with a small letter, unlike the class and the other elements.
  UITemplate::registerView<ProgressBar>("progressBar");
  UITemplate::registerView<TimelineBar>("TimelineBar");
  UITemplate::registerView<Label>("Label");
  UITemplate::registerView<TextInput>("TextInput");
  UITemplate::registerView<HSlide>("HSlide");
  UITemplate::registerView<VSlide>("VSlide");
  // A new widget needs its header included above and a line here before layouts can name it.
  UITemplate::registerView<Dialog>("Dialog");
}

}  // namespace tarvine
