#include "transformations/qt/TRansFrmDialog.h"

#include "transformations/qt/TRansFrmWindow.h"

namespace orvalis {

void ShowTRansFrm(QWidget* owner) {
  TRansFrmWindow window(owner);
  // A table that could not be read has been reported; a window over no table would invite a
  // save of an empty one.
  if (window.form().loadFailed()) return;
  window.exec();
}

}  // namespace orvalis
