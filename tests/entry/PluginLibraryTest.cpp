// The built plug-in library as the host meets it: registration records, the class factory
// loaded with dlopen, unloading, and each step of loading that can fail.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/CommonFuct.h"
#include "entry/ProcessClass.h"
#include "entry/_ProcessClass.h"
#include "platform/ComponentModel.h"
#include "platform/RegistryStore.h"
#include "support/TempFolder.h"
#include "support/Programs.h"

namespace {

namespace com = platform::com;
namespace fs = std::filesystem;

std::string binaryDir() {
  return test::buildDir();
}
std::string pluginPath() { return binaryDir() + "/lib/libMakeOrvalisMethods.so"; }
std::string platformLibraryPath() { return binaryDir() + "/lib/liborv_platform.so"; }

/// The error number and description a call fails with; 0 when it succeeds.
template <class Call>
platform::Error failureOf(Call call) {
  try {
    call();
  } catch (const platform::Error& e) {
    return e;
  }
  return platform::Error(0, "");
}

class PluginLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(pluginPath())) << pluginPath();
    library = dlopen(pluginPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
  }
  void TearDown() override {
    if (library) dlclose(library);  // the component model keeps its own reference
  }
  template <class Fn>
  Fn entry(const char* name) {
    return reinterpret_cast<Fn>(dlsym(library, name));
  }

  test::ScopedVelmoraHome home;
  void* library = nullptr;
};

TEST_F(PluginLibraryTest, RegistrationRecordsTheScriptAndUnregistrationRemovesIt) {
  // A relative path on the command line must still give an absolute record.
  const std::string relative = fs::relative(pluginPath(), fs::current_path()).string();
  com::registerServer(relative);

  auto record = com::findClassRecord(orvalis::kProcessClassProgId);
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->clsid, orvalis::kProcessClassClsid);
  EXPECT_EQ(record->libraryPath, fs::canonical(pluginPath()).string());
  EXPECT_EQ(record->scriptTitle, CommonFuct::kScriptTitle);
  const auto scripts = com::registeredScripts();
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_EQ(scripts[0].progId, orvalis::kProcessClassProgId);

  auto store = platform::registry::Store::standard();
  using platform::registry::Root;
  EXPECT_TRUE(store.keyExists(Root::ClassesRoot, std::string("Interface\\") + orvalis::kProcessClassIid));
  auto path = store.queryValue(Root::ClassesRoot, std::string("CLSID\\") + orvalis::kProcessClassClsid + "\\InprocServer32", "");
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(path->data, record->libraryPath + '\0');

  com::registerServer(pluginPath());  // again: nothing doubles
  EXPECT_EQ(com::registeredScripts().size(), 1u);

  com::unregisterServer(pluginPath());
  EXPECT_FALSE(com::findClassRecord(orvalis::kProcessClassProgId).has_value());
  EXPECT_TRUE(com::registeredScripts().empty());
  EXPECT_FALSE(store.keyExists(Root::ClassesRoot, std::string("CLSID\\") + orvalis::kProcessClassClsid));
  EXPECT_FALSE(store.keyExists(Root::ClassesRoot, std::string("Interface\\") + orvalis::kProcessClassIid));
  EXPECT_EQ(failureOf([] { com::createInstance(orvalis::kProcessClassProgId); }).number(), 429);
}

TEST_F(PluginLibraryTest, CreateInstanceLoadsTheRecordedLibraryAndItsFactory) {
  com::registerServer(pluginPath());
  auto canUnloadNow = entry<com::DllCanUnloadNowFn>(com::kDllCanUnloadNow);
  ASSERT_NE(canUnloadNow, nullptr);
  EXPECT_EQ(canUnloadNow(), com::kOk);
  {
    com::ObjectPtr object = com::createInstance(orvalis::kProcessClassProgId);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(canUnloadNow(), com::kFalse);
    // Both faces, across the library boundary.
    auto script = com::queryFace<orvalis::_ProcessClass>(object);
    std::string file = "f";
    int16_t index = 4;
    script->SampleStart(file, index);
    EXPECT_EQ(file, "f");
    EXPECT_EQ(index, 4);
    auto dispatch = com::queryFace<com::Dispatch>(object);
    std::vector<platform::Variant> none;
    dispatch->Invoke("BatchEnd", none);
    EXPECT_EQ(failureOf([&] { dispatch->Invoke("Unknown", none); }).number(), com::Dispatch::kUnknownMember);
  }
  EXPECT_EQ(canUnloadNow(), com::kOk);
}

TEST_F(PluginLibraryTest, ClassFactoryIsHandedOutOnlyForItsClass) {
  auto getClassObject = entry<com::DllGetClassObjectFn>(com::kDllGetClassObject);
  ASSERT_NE(getClassObject, nullptr);
  std::shared_ptr<com::ClassFactory> factory;
  EXPECT_EQ(getClassObject("{00000000-0000-0000-0000-000000000000}", &factory), com::kClassNotAvailable);
  EXPECT_EQ(factory, nullptr);
  EXPECT_EQ(getClassObject(nullptr, &factory), com::kClassNotAvailable);
  EXPECT_EQ(getClassObject(orvalis::kProcessClassClsid, nullptr), com::kFail);

  std::string lower = orvalis::kProcessClassClsid;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  ASSERT_EQ(getClassObject(lower.c_str(), &factory), com::kOk);
  ASSERT_NE(factory, nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<com::Dispatch>(factory->CreateInstance()), nullptr);
}

TEST_F(PluginLibraryTest, EachFailingStepOfLoadingIsNamed) {
  test::TempFolder folder;
  const std::string notALibrary = folder.write("notes.so", "not a library");
  auto record = [](const char* progId, const std::string& clsid, const std::string& path) {
    com::writeClassRecord({progId, clsid, path, "test class", ""});
  };
  record("Test.MissingLibrary", "{11111111-0000-0000-0000-000000000001}", folder.file("absent.so"));
  record("Test.NotALibrary", "{11111111-0000-0000-0000-000000000002}", notALibrary);
  record("Test.NoEntryPoint", "{11111111-0000-0000-0000-000000000003}", platformLibraryPath());
  record("Test.WrongClass", "{11111111-0000-0000-0000-000000000004}", pluginPath());

  struct Case {
    const char* what;
    std::function<void()> call;
    const char* step;
  };
  const Case cases[] = {
      {"no record", [] { com::createInstance("Test.Unregistered"); }, "no class is registered"},
      {"missing library", [] { com::createInstance("Test.MissingLibrary"); }, "cannot be loaded"},
      {"not a library", [] { com::createInstance("Test.NotALibrary"); }, "cannot be loaded"},
      {"no factory entry", [] { com::createInstance("Test.NoEntryPoint"); }, "has no DllGetClassObject"},
      {"class not served", [] { com::createInstance("Test.WrongClass"); }, "does not serve the class"},
      {"register a non-library", [&] { com::registerServer(notALibrary); }, "cannot be loaded"},
      {"register without entry", [] { com::registerServer(platformLibraryPath()); }, "has no DllRegisterServer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const platform::Error e = failureOf(c.call);
    EXPECT_EQ(e.number(), 429);
    EXPECT_NE(e.description().find(c.step), std::string::npos) << e.description();
  }
  // Records without a library path are not loadable: they are not found at all.
  EXPECT_THROW(com::writeClassRecord({"Test.Empty", "{11111111-0000-0000-0000-000000000005}", "", "", ""}), platform::Error);
  EXPECT_FALSE(com::findClassRecord("Test.Empty").has_value());
  EXPECT_TRUE(com::registeredScripts().empty());  // test classes are not marked as scripts
}

}  // namespace
