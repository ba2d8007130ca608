#pragma once
// The in-memory acquisition method of the host stand-in: one class per host object, the faces
// each offers decided by its class (an IDA period is a Period that is also a HostIdaPeriod).
// Method files are read and written by MethodFile.h; docs/method-files.md describes them.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/HostAcqMethod.h"
#include "host/HostExperiment.h"
#include "host/HostIdaCriteria.h"
#include "host/HostInclusionList.h"
#include "host/HostMassRange.h"
#include "host/HostMsMethod.h"
#include "host/HostParameter.h"
#include "host/HostParameterTable.h"
#include "host/HostPeriod.h"
#include "platform/FileBatch.h"

namespace host::sim {

/// Scan types of an experiment (HostExperiment::GetScanType).
enum class ScanType : int16_t {
  Q1Scan = 0,              ///< Q1 full scan
  Q3Scan = 1,              ///< Q3 full scan
  ProductIon = 2,          ///< product-ion scan
  PrecursorIon = 3,        ///< precursor-ion scan
  Mrm = 4,                 ///< multiple reaction monitoring
  NeutralLoss = 5,         ///< neutral-loss scan
  EnhancedProductIon = 6,  ///< enhanced product-ion scan (trap)
  EnhancedMs = 7,          ///< enhanced MS full scan (trap)
};
/// The readable name of a scan type ("MRM", "Q1 scan", ...), nullptr for a value outside the table.
const char* scanTypeName(int16_t scanType) noexcept;

/// Device-method kinds besides the mass spectrometer (host::kDeviceKindMs = 0).
inline constexpr int32_t kDeviceKindLcPump = 1;
inline constexpr int32_t kDeviceKindAutosampler = 2;
inline constexpr int32_t kDeviceKindColumnOven = 3;
/// The readable name of a device kind, nullptr for a kind outside the table.
const char* deviceKindName(int32_t kind) noexcept;

/// Name of the collision-energy parameter.
inline constexpr const char* kCeParameter = "CE";
/// Collision-energy limits of an instrument description that gives none.
inline constexpr float kDefaultCeMin = 5.0f;
inline constexpr float kDefaultCeMax = 130.0f;

/// Sizes beyond which a method is refused (on load and when it grows).
inline constexpr std::size_t kMaxDeviceMethods = 16;
inline constexpr std::size_t kMaxPeriods = 1000;
inline constexpr std::size_t kMaxExperiments = 100;
inline constexpr std::size_t kMaxMassRanges = 10000;
inline constexpr std::size_t kMaxParameters = 100;
inline constexpr std::size_t kMaxCriteria = 1000;
inline constexpr std::size_t kMaxInclusionEntries = 100000;

/// Failure numbers of the method objects besides the platform's table.
inline constexpr int kErrInvalidFileFormat = 321;  ///< "Invalid file format"
inline constexpr int kErrFileExists = 58;          ///< "File already exists"
inline constexpr int kErrNoSuchMember = 438;       ///< "Object doesn't support this property or method"

/// The instrument the method is written for.
struct Instrument {
  std::string model;            ///< the instrument's name, free text
  float ceMin = kDefaultCeMin;  ///< lowest collision energy the instrument allows
  float ceMax = kDefaultCeMax;  ///< highest collision energy the instrument allows
};

/// One named parameter of a mass range, with its start and stop values inside its limits.
class Parameter final : public host::HostParameter {
 public:
  std::string name;  ///< "CE", "DP", ...
  float start = 0;   ///< value at the start of the range
  float stop = 0;    ///< value at the end of the range
  float min = 0;     ///< lowest allowed value
  float max = 0;     ///< highest allowed value

  void GetLimits(float& lo, float& hi) override;
  /// @throw Error 5 outside min..max (NaN included).
  void SetStartValue(float value) override;
  void SetStopValue(float value) override;
};

/// The parameters of one mass range, in file order.
class ParameterTable final : public host::HostParameterTable {
 public:
  std::vector<std::shared_ptr<Parameter>> parameters;  ///< in file order

  /// @throw Error 5 when there is no parameter of that name (names compare exactly).
  std::shared_ptr<host::HostParameter> FindParameter(const std::string& name, int32_t& index) override;
};

/// One mass range: Q1, middle mass, Q3, dwell time and its parameters.
class MassRange final : public host::HostMassRange {
 public:
  double q1 = 0;        ///< Q1 m/z (start m/z of a full scan)
  double middle = 0;    ///< middle mass
  double q3 = 0;        ///< Q3 m/z (stop m/z of a full scan)
  double dwellTime = 0; ///< ms
  std::shared_ptr<ParameterTable> table = std::make_shared<ParameterTable>();  ///< its parameters

  /// @throw Error 5 for a negative or non-finite dwell time.
  void SetDwellTime(double value) override;
  /// @throw Error 5 for a negative or non-finite mass.
  void SetMasses(double q1Mass, double middleMass, double q3Mass) override;
  std::shared_ptr<host::HostParameterTable> GetParameterTable() override;

  /// A deep copy (its own parameter objects).
  std::shared_ptr<MassRange> copy() const;
};

/// One experiment: scan type, the template of new mass ranges, and the mass ranges.
class Experiment final : public host::HostExperiment {
 public:
  int16_t scanType = static_cast<int16_t>(ScanType::Mrm);      ///< one of ScanType
  std::shared_ptr<MassRange> templ = std::make_shared<MassRange>();  ///< copied for each new range
  std::vector<std::shared_ptr<MassRange>> ranges;              ///< the mass ranges, in order
  std::shared_ptr<const Instrument> instrument;                ///< CE limits of new ranges

  int16_t GetScanType() override;
  void ClearMassRanges() override;
  /// An existing range, or for index == count a new copy of the template whose "CE" takes the
  /// instrument's limits (start and stop moved inside them). @throw Error 9 for any other index.
  std::shared_ptr<host::HostMassRange> GetMassRange(int32_t& index) override;

 private:
  /// Ranges removed by the last ClearMassRanges; one that nobody else holds is refilled from the
  /// template instead of a new copy (a run clears and refills 300 ranges per method).
  std::vector<std::shared_ptr<MassRange>> m_spare;
  std::size_t m_nextSpare = 0;

  /// A parameter of a new range: the template's, a "CE" within the instrument's limits.
  struct NewParameter {
    std::string name;
    float values[4];  ///< start, stop, min, max
  };
  /// A new range's parameters and its masses and dwell time, read from the template at the first
  /// new range after each clear (or when the template or instrument is another), so that a refill
  /// copies values instead of looking for "CE" and moving its values inside the limits again.
  std::vector<NewParameter> m_newParameters;
  std::size_t m_newParameterCount = 0;
  double m_newMasses[4] = {};  ///< Q1, middle, Q3, dwell time
  bool m_planned = false;
  /// Held, so that a template or instrument put in their place is never taken for them.
  std::shared_ptr<const MassRange> m_plannedTempl;
  std::shared_ptr<const Instrument> m_plannedInstrument;

  void planNewRanges();
  /// Makes `range` in place a new range of the template when neither its table nor any of its
  /// parameters are held elsewhere and it has as many parameters; false otherwise (the caller
  /// drops it).
  bool refill(MassRange& range) const;
  /// refill's long way, for a range whose parameters' names are not the template's.
  [[gnu::noinline, gnu::cold]] bool refillNames(MassRange& range) const;
  /// A new copy of the template, its values the new range's.
  [[gnu::noinline]] std::shared_ptr<MassRange> newRange();
};

/// One inclusion-list entry: a mass and three further values.
struct InclusionEntry {
  double mass = 0;  ///< m/z
  int32_t a = 0;    ///< first further value
  int32_t b = 0;    ///< second further value
  int32_t c = 0;    ///< third further value
};

/// IDA criteria: criterion code -> number (a whole number stays whole in the file).
class IdaCriteria : public host::HostIdaCriteria {
 public:
  std::map<int32_t, nlohmann::ordered_json> criteria;  ///< code -> number

  /// Accepts the integer kinds, a finite double and a boolean (-1 / 0). @throw Error 13 for
  /// text or an empty value, 5 for a non-finite number, 6 beyond kMaxCriteria codes.
  void SetCriterion(int32_t code, const platform::Variant& value) override;
};

/// IDA criteria that carry an inclusion list (and so offer its face).
class IdaCriteriaWithList final : public IdaCriteria, public host::HostInclusionList {
 public:
  std::vector<InclusionEntry> entries;  ///< in the order added

  /// @throw Error 5 for a negative or non-finite mass, 6 beyond kMaxInclusionEntries.
  void AddInclusionEntry(double mass, int32_t a, int32_t b, int32_t c) override;
};

/// One period: its duration and experiments.
class Period : public host::HostPeriod {
 public:
  double duration = 0;                               ///< minutes
  std::vector<std::shared_ptr<Experiment>> experiments;  ///< in order

  /// @throw Error 9 outside 0..count-1.
  std::shared_ptr<host::HostExperiment> GetExperiment(int32_t index) override;
  /// @throw Error 5 for a negative or non-finite duration.
  void SetDuration(double value) override;
};

/// A period of an IDA method: it offers the IDA face.
class IdaPeriod final : public Period, public host::HostIdaPeriod {
 public:
  std::shared_ptr<IdaCriteria> ida = std::make_shared<IdaCriteria>();  ///< never empty

  /// -1 when the criteria hold at least one criterion, 0 when they hold none.
  int32_t HasIdaCriteria() override;
  std::shared_ptr<host::HostIdaCriteria> GetIdaCriteria() override;
};

/// A device method: its kind and the members the stand-in keeps as they were.
class DeviceMethod : public virtual platform::com::Object {
 public:
  int32_t kind = 0;                              ///< host::kDeviceKindMs, kDeviceKindLcPump, ...
  nlohmann::ordered_json extra = nlohmann::ordered_json::object();  ///< every other member of the file, kept on save
};

/// The mass spectrometer's device method.
class MsMethod final : public DeviceMethod, public host::HostMsMethod, public host::HostMsPolarity {
 public:
  std::vector<std::shared_ptr<Period>> periods;  ///< in order
  /// The file's "polarity"; none when the file has none (read, and kept on save, as positive).
  std::optional<host::Polarity> polarity;

  /// @throw Error 9 outside 0..count-1.
  std::shared_ptr<host::HostPeriod> GetPeriod(int32_t index) override;
  int32_t GetPeriodCount() override;
  /// @throw Error 9 outside 0..count-1.
  void DeletePeriod(int32_t index) override;
  host::Polarity GetPolarity() override;
  /// Positive on a method without a polarity leaves it without one, so that its file stays as it was.
  void SetPolarity(host::Polarity value) override;
};

/// The saves of the methods one method service opened, while the service holds them for one
/// commit (HostSaveBatch). Only the service owns it: its batch ends with the service.
struct PendingSaves {
  std::optional<platform::FileBatch> batch;  ///< open between BeginSaveBatch and CommitSaveBatch
  /// Each file staged in `batch`, in order, with the onSaved of the method that saved it: told
  /// once the commit has put the file in place.
  std::vector<std::pair<std::function<void(const std::string&)>, std::string>> staged;
};

/// An acquisition method in memory.
class AcqMethod final : public host::HostAcqMethod {
 public:
  double duration = 0;                                      ///< total run time, minutes
  std::shared_ptr<Instrument> instrument = std::make_shared<Instrument>();  ///< shared with the experiments
  std::vector<std::shared_ptr<DeviceMethod>> devices;       ///< in file order
  std::function<void(const std::string&)> onSaved;          ///< told each path saved once in place, when set
  /// The opening service's held saves; none once the service has ended (or never set).
  std::weak_ptr<PendingSaves> pending;

  /// Writes the method as JSON, replacing the file atomically; while the opening service holds
  /// saves, the file is replaced at its commit (and onSaved told then). flag false refuses an
  /// existing file, or one waiting for the commit (Error 58). @throw Error: the platform's file failures.
  void SaveAs(const std::string& path, bool flag) override;
  double GetDuration() override;
  void ResetDeviceMethods() override;
  /// `a` receives the device method's index, `b` the number of device methods.
  /// @throw Error 9 once the device methods have run out.
  void NextDeviceMethod(platform::com::ObjectPtr& method, int32_t& kind, int32_t& a, int32_t& b) override;

 private:
  std::size_t m_nextDevice = 0;
  std::string m_text;  ///< room for the saved text, kept from one save to the next
};

}  // namespace host::sim
