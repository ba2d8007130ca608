#include "host/sim/Components.h"

#include <memory>

#include "host/sim/DataFolders.h"
#include "host/sim/FormulaMass.h"
#include "host/sim/TextReader.h"
#include "platform/ComponentModel.h"

namespace host::sim {

void registerComponents() {
  using platform::com::registerClass;
  registerClass(host::kFormulaMassCalculatorProgId, [] { return std::make_shared<FormulaCalculator>(); });
  registerClass(host::kDataFolderServiceProgId, [] { return std::make_shared<DataFolders>(); });
  registerClass(host::kDelimitedTextReaderProgId, [] { return std::make_shared<TextReader>(); });
}

}  // namespace host::sim
