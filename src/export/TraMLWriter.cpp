#include "export/TraMLWriter.h"

#include <memory>
#include <ostream>
#include <sstream>
#include <unordered_set>

#include "export/ExportText.h"
#include "export/OpenMsTsv.h"
#include "platform/Error.h"
#include "platform/ErrorTable.h"
#include "platform/XmlWriterLibrary.h"

namespace orvalis {
namespace {

const platform::XmlWriterLibrary& xml() { return platform::xmlWriterLibrary(); }

constexpr const char* kTraMLNamespace = "http://psi.hupo.org/ms/traml";
constexpr const char* kSchemaInstance = "http://www.w3.org/2001/XMLSchema-instance";
constexpr const char* kSchemaLocation = "http://psi.hupo.org/ms/traml TraML1.0.0.xsd";
// The unit ontology has no numbered releases; this is the date of the one OpenMS 2.6 ships.
constexpr const char* kUnitOntologyVersion = "2011-10-12";

// The PSI-MS and unit terms the document uses.
struct CvTerm {
  const char* accession;
  const char* name;
};
constexpr CvTerm kChargeState = {"MS:1000041", "charge state"};
constexpr CvTerm kCollisionEnergy = {"MS:1000045", "collision energy"};
constexpr CvTerm kTargetMz = {"MS:1000827", "isolation window target m/z"};
constexpr CvTerm kMolecularFormula = {"MS:1000866", "molecular formula"};
constexpr CvTerm kProductIntensity = {"MS:1001226", "product ion intensity"};
constexpr CvTerm kTargetTransition = {"MS:1002007", "target SRM transition"};
constexpr CvTerm kCustomSoftware = {"MS:1000799", "custom unreleased software tool"};
constexpr CvTerm kNormalizedRetentionTime = {"MS:1002005", "iRT retention time normalization standard"};
constexpr CvTerm kMzUnit = {"MS:1000040", "m/z"};
constexpr CvTerm kPercentOfBasePeak = {"MS:1000132", "percent of base peak"};
constexpr CvTerm kElectronvolt = {"UO:0000266", "electronvolt"};

struct WriterDeleter {
  void operator()(xmlTextWriter* w) const { xml().xmlFreeTextWriter(w); }
};
const xmlChar* x(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

/// The document's elements in order, written into a stream as they come; every call of the
/// library is checked.
class Document {
 public:
  explicit Document(std::ostream& out) {
    // A failed write is the stream's to tell (its state, or the file's error), not the library's.
    xmlOutputBuffer* buffer = xml().xmlOutputBufferCreateIO(
        [](void* stream, const char* bytes, int length) {
          static_cast<std::ostream*>(stream)->write(bytes, length);
          return length;
        },
        nullptr, &out, nullptr);
    if (!buffer) fail();
    m_writer.reset(xml().xmlNewTextWriter(buffer));  // owns the buffer from here
    if (!m_writer) fail();
    check(xml().xmlTextWriterSetIndent(m_writer.get(), 1));
    check(xml().xmlTextWriterSetIndentString(m_writer.get(), x("  ")));
    check(xml().xmlTextWriterStartDocument(m_writer.get(), nullptr, "UTF-8", nullptr));
  }

  void start(const char* element) { check(xml().xmlTextWriterStartElement(m_writer.get(), x(element))); }
  void end() { check(xml().xmlTextWriterEndElement(m_writer.get())); }
  // XML 1.0 holds neither most control characters nor bytes that are no UTF-8, and a reader
  // gives an escaped line end back as a line break: values go as export text.
  void attribute(const char* name, const std::string& value) {
    check(xml().xmlTextWriterWriteAttribute(m_writer.get(), x(name), x(ExportText(value).c_str())));
  }

  void cvParam(const CvTerm& term, const std::string* value = nullptr, const CvTerm* unit = nullptr) {
    start("cvParam");
    attribute("cvRef", std::string(term.accession, 2));
    attribute("accession", term.accession);
    attribute("name", term.name);
    if (value) attribute("value", *value);
    if (unit) {
      attribute("unitCvRef", std::string(unit->accession, 2));
      attribute("unitAccession", unit->accession);
      attribute("unitName", unit->name);
    }
    end();
  }
  void cvParam(const CvTerm& term, const std::string& value, const CvTerm* unit = nullptr) { cvParam(term, &value, unit); }
  void userParam(const char* name, const std::string& value) {
    start("userParam");
    attribute("name", name);
    attribute("type", "xsd:string");
    attribute("value", value);
    end();
  }

  /// Ends the document and writes what the library still holds.
  void finish() {
    check(xml().xmlTextWriterEndDocument(m_writer.get()));
    m_writer.reset();  // flushes into the stream
  }

 private:
  static void check(int status) {
    if (status < 0) fail();
  }
  [[noreturn]] static void fail() {
    throw platform::makeError(platform::Failure::InvalidArgument, "the TraML document could not be written");
  }

  std::unique_ptr<xmlTextWriter, WriterDeleter> m_writer;
};

void writeCvList(Document& doc) {
  doc.start("cvList");
  doc.start("cv");
  doc.attribute("id", "MS");
  doc.attribute("fullName", "Proteomics Standards Initiative Mass Spectrometry Ontology");
  doc.attribute("version", kPsiMsVersion);
  doc.attribute("URI", "https://raw.githubusercontent.com/HUPO-PSI/psi-ms-CV/master/psi-ms.obo");
  doc.end();
  doc.start("cv");
  doc.attribute("id", "UO");
  doc.attribute("fullName", "Unit Ontology");
  doc.attribute("version", kUnitOntologyVersion);
  doc.attribute("URI", "http://purl.obolibrary.org/obo/uo.obo");
  doc.end();
  doc.end();
}

// One compound per precursor, in the order of their first targets.
void writeCompounds(Document& doc, const TransitionRows& rows) {
  std::unordered_set<std::string> written;
  rows.read(RowKind::Targets, [&doc](const RowColumns&) { doc.start("CompoundList"); }, [&](const TransitionRow& r) {
    std::string id = PrecursorId(r);
    if (written.count(id)) return;
    doc.start("Compound");
    doc.attribute("id", id);
    doc.cvParam(kChargeState, std::to_string(r.precursorCharge()));
    if (r.formula) doc.cvParam(kMolecularFormula, *r.formula);
    doc.userParam("CompoundName", r.molecule.name);
    if (r.adduct) doc.userParam("Adducts", *r.adduct);
    // The methods are not scheduled; OpenMS writes -1 for no retention time, and a compound
    // without one cannot become an OpenSWATH library (PQP).
    doc.start("RetentionTimeList");
    doc.start("RetentionTime");
    doc.cvParam(kNormalizedRetentionTime, std::string(kOpenMsNoRetentionTime));
    doc.end();
    doc.end();
    doc.end();
    written.insert(std::move(id));
  });
  doc.end();
}

void writeTransitions(Document& doc, const TransitionRows& rows) {
  const bool inclusionList = rows.inclusionList();
  rows.read(RowKind::Targets, [&doc](const RowColumns&) { doc.start("TransitionList"); }, [&](const TransitionRow& r) {
    doc.start("Transition");
    doc.attribute("id", r.id);
    doc.attribute("compoundRef", PrecursorId(r));
    doc.start("Precursor");
    doc.cvParam(kTargetMz, ExportNumber(r.transition.Q1), &kMzUnit);
    doc.end();
    doc.start("Product");
    doc.cvParam(kChargeState, std::to_string(r.fragmentCharge()));
    doc.cvParam(kTargetMz, ExportNumber(r.transition.Q3), &kMzUnit);
    doc.end();
    if (!inclusionList) doc.cvParam(kCollisionEnergy, ExportNumber(r.transition.CE), &kElectronvolt);
    // No library: every transition weighs the same.
    doc.cvParam(kProductIntensity, "1", &kPercentOfBasePeak);
    doc.cvParam(kTargetTransition);
    doc.userParam("annotation", r.note);
    doc.end();
  });
  doc.end();
}

}  // namespace

void WriteTransitionsTraML(const TransitionRows& rows, std::ostream& out) {
  Document doc(out);
  doc.start("TraML");
  doc.attribute("version", "1.0.0");
  doc.attribute("xmlns", kTraMLNamespace);
  doc.attribute("xmlns:xsi", kSchemaInstance);
  doc.attribute("xsi:schemaLocation", kSchemaLocation);
  writeCvList(doc);
  doc.start("SoftwareList");
  doc.start("Software");
  doc.attribute("id", kSoftwareId);
  doc.attribute("version", ORV_VERSION);
  doc.cvParam(kCustomSoftware, std::string("orvalis-mrm"));
  doc.end();
  doc.end();
  // The schema allows no empty compound or transition list: a list without rows has neither.
  if (!rows.empty()) {
    writeCompounds(doc, rows);
    writeTransitions(doc, rows);
  }
  doc.end();
  doc.finish();
}

std::string TransitionsAsTraML(const TransitionList& list) {
  std::ostringstream out;
  WriteTransitionsTraML(TransitionRows(list), out);
  return std::move(out).str();
}

}  // namespace orvalis
