#include "export/TraMLWriter.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <memory>
#include <set>

#include "ExportFixture.h"

namespace {

/// A TraML document read back with libxml2, asked with XPath (prefix "t" for TraML's namespace).
class Parsed {
 public:
  explicit Parsed(const std::string& xml)
      : m_doc(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "list.TraML", nullptr, XML_PARSE_NONET)) {
    if (m_doc) {
      m_context.reset(xmlXPathNewContext(m_doc.get()));
      xmlXPathRegisterNs(m_context.get(), reinterpret_cast<const xmlChar*>("t"),
                         reinterpret_cast<const xmlChar*>("http://psi.hupo.org/ms/traml"));
    }
  }
  bool ok() const { return m_doc != nullptr; }

  /// The text values of the nodes (attributes) the expression selects, in document order.
  std::vector<std::string> values(const std::string& expression) const {
    std::vector<std::string> out;
    std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> result(
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expression.c_str()), m_context.get()),
        xmlXPathFreeObject);
    if (!result || !result->nodesetval) return out;
    for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
      xmlChar* text = xmlNodeGetContent(result->nodesetval->nodeTab[i]);
      out.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
      xmlFree(text);
    }
    return out;
  }
  std::size_t count(const std::string& expression) const { return values(expression).size(); }

 private:
  struct DocFree {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
  };
  struct ContextFree {
    void operator()(xmlXPathContext* c) const { xmlXPathFreeContext(c); }
  };
  std::unique_ptr<xmlDoc, DocFree> m_doc;
  std::unique_ptr<xmlXPathContext, ContextFree> m_context;
};

const std::string kMz = "cvParam[@accession='MS:1000827']/@value";

using TraMLWriterTest = exporttest::ExportFixture;

TEST_F(TraMLWriterTest, OneCompoundPerMoleculeAndOneTransitionPerRow) {
  writeExampleTable();
  const auto l = list();
  const Parsed doc(orvalis::TransitionsAsTraML(l));
  ASSERT_TRUE(doc.ok());
  EXPECT_EQ(doc.values("/t:TraML/@version"), std::vector<std::string>{"1.0.0"});
  EXPECT_EQ(doc.values("//t:Compound/t:userParam[@name='CompoundName']/@value"),
            (std::vector<std::string>{"Drug", "Drug + oxidation", "Drug + 2 oxidation", "Drug + glucuronidation"}));
  EXPECT_EQ(doc.count("//t:Compound/t:cvParam[@accession='MS:1000041'][@value='1']"), 4u);
  // OpenMS's "no retention time", without which no OpenSWATH library (PQP) is made of the list.
  EXPECT_EQ(doc.values("//t:Compound/t:RetentionTimeList/t:RetentionTime/t:cvParam[@accession='MS:1002005']/@value"),
            std::vector<std::string>(4, "-1"));

  const auto ids = doc.values("//t:Transition/@id");
  ASSERT_EQ(ids.size(), l.rows.size());
  const auto compounds = doc.values("//t:Compound/@id");
  const std::set<std::string> known(compounds.begin(), compounds.end());
  const auto refs = doc.values("//t:Transition/@compoundRef");
  const auto q1 = doc.values("//t:Transition/t:Precursor/t:" + kMz);
  const auto q3 = doc.values("//t:Transition/t:Product/t:" + kMz);
  const auto ce = doc.values("//t:Transition/t:cvParam[@accession='MS:1000045']/@value");
  const auto z = doc.values("//t:Transition/t:Product/t:cvParam[@accession='MS:1000041']/@value");
  ASSERT_EQ(q1.size(), ids.size());
  ASSERT_EQ(q3.size(), ids.size());
  ASSERT_EQ(ce.size(), ids.size());
  ASSERT_EQ(z.size(), ids.size());
  // The product ion intensity with the unit the vocabulary requires of it.
  EXPECT_EQ(doc.values("//t:Transition/t:cvParam[@accession='MS:1001226']/@unitAccession"),
            std::vector<std::string>(ids.size(), "MS:1000132"));
  for (std::size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(ids[i], l.rows[i].id);
    EXPECT_TRUE(known.count(refs[i])) << refs[i];
    // Written with 15 significant digits, as every number of the system.
    EXPECT_NEAR(std::stod(q1[i]), l.rows[i].transition.Q1, 1e-9) << ids[i];
    EXPECT_NEAR(std::stod(q3[i]), l.rows[i].transition.Q3, 1e-9) << ids[i];
    EXPECT_NEAR(std::stod(ce[i]), l.rows[i].transition.CE, 1e-9) << ids[i];
    EXPECT_EQ(z[i], "1");
  }
}

TEST_F(TraMLWriterTest, NamesKeepEveryCharacterXmlCanHold) {
  writeTransformations({row("1", "O", "15.995", "<ox> & \"more\"")});
  prefs->NewMethod("Drug\x01 & Co");  // a control character no XML document may hold
  auto l = list();
  l.rows[0].formula = "C24H28N2O5";
  const Parsed doc(orvalis::TransitionsAsTraML(l));
  ASSERT_TRUE(doc.ok());
  EXPECT_EQ(doc.values("//t:Compound/t:userParam[@name='CompoundName']/@value"),
            (std::vector<std::string>{"Drug  & Co", "Drug  & Co + <ox> & \"more\""}));
  EXPECT_EQ(doc.values("//t:Compound/t:cvParam[@accession='MS:1000866']/@value"),
            std::vector<std::string>{"C24H28N2O5"});
}

TEST_F(TraMLWriterTest, AnIdaRunTargetsPrecursorsWithoutCollisionEnergy) {
  writeExampleTable();
  const Parsed doc(orvalis::TransitionsAsTraML(list(true)));
  ASSERT_TRUE(doc.ok());
  const auto q1 = doc.values("//t:Transition/t:Precursor/t:" + kMz);
  EXPECT_EQ(q1.size(), 4u);
  EXPECT_EQ(doc.values("//t:Transition/t:Product/t:" + kMz), q1);
  EXPECT_EQ(doc.count("//t:cvParam[@accession='MS:1000045']"), 0u);
}

TEST_F(TraMLWriterTest, AnEmptyListHasNoEmptyLists) {
  orvalis::TransitionList empty;
  empty.name = "Drug";
  const Parsed doc(orvalis::TransitionsAsTraML(empty));
  ASSERT_TRUE(doc.ok());
  EXPECT_EQ(doc.count("//t:CompoundList"), 0u);  // the schema wants at least one entry in each
  EXPECT_EQ(doc.count("//t:TransitionList"), 0u);
  EXPECT_EQ(doc.count("/t:TraML/t:cvList/t:cv"), 2u);
}

}  // namespace
