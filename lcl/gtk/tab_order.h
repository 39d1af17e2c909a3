// Tab navigation in the order of the controls' TabOrder.
#pragma once

#include "lcl/forms.h"

namespace lcl::gtk {

// Sets the focus chain of the form's client area and of every panel: the
// children in TabOrder, a panel taking the place of the first control inside
// it. Controls with TabOrder -1 and labels are left out; disabled ones stay
// in and GTK passes over them.
void ApplyTabOrder(TForm& form);

}  // namespace lcl::gtk
