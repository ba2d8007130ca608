#include "transformations/qt/TRansFrmDialog.h"

#include "transformations/qt/TRansFrmWindow.h"

namespace orvalis {

void ShowTRansFrm(QWidget* owner) {
  TRansFrmWindow window(owner);
  window.exec();
}

}  // namespace orvalis
