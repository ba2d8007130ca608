#include "host/sim/Components.h"

#include <memory>

#include "host/sim/Application.h"
#include "host/sim/DataFolders.h"
#include "host/sim/FormulaMass.h"
#include "host/sim/TextReader.h"
#include "platform/ComponentModel.h"

namespace host::sim {

std::shared_ptr<host::HostApplication> makeApplication() { return std::make_shared<Application>(); }

void registerComponents() {
  using platform::com::registerClass;
  registerClass(host::kHostApplicationProgId, [] { return std::make_shared<Application>(); });
  registerClass(host::kFormulaMassCalculatorProgId, [] { return std::make_shared<FormulaCalculator>(); });
  registerClass(host::kDataFolderServiceProgId, [] { return std::make_shared<DataFolders>(); });
  registerClass(host::kDelimitedTextReaderProgId, [] { return std::make_shared<TextReader>(); });
}

}  // namespace host::sim
