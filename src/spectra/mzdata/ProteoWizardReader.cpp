// mzML and mzXML through ProteoWizard (MzDataFile.h).

#include <exception>

#include <boost/make_shared.hpp>

#include "pwiz/data/msdata/DefaultReaderList.hpp"
#include "pwiz/data/msdata/MSDataFile.hpp"
#include "platform/ErrorTable.h"
#include "spectra/MzDataFile.h"

namespace spectra {

namespace {

namespace msdata = pwiz::msdata;

platform::Error unreadable(const std::string& what) {
  return platform::makeError(platform::Failure::InvalidArgument, what);
}

double number(const pwiz::data::CVParam& p) { return p.valueAs<double>(); }

// The unit's short name; the ontology defines a collision energy without one in eV.
std::string unitOf(const pwiz::data::CVParam& p) {
  if (p.units == pwiz::cv::UO_electronvolt || p.units == pwiz::cv::CVID_Unknown) return "eV";
  if (p.units == pwiz::cv::UO_percent) return "%";
  return p.unitsName();
}

CollisionEnergy energyOf(const msdata::Activation& activation) {
  CollisionEnergy energy;
  auto param = activation.cvParam(pwiz::cv::MS_collision_energy);
  if (!param.empty()) {
    energy.scale = unitOf(param);
  } else {
    param = activation.cvParam(pwiz::cv::MS_normalized_collision_energy);
    if (param.empty()) return energy;
    energy.scale = "% (normalized)";
  }
  energy.value = number(param);
  energy.text = param.value + " " + energy.scale;
  return energy;
}

Spectrum spectrumOf(const msdata::Spectrum& s, const std::string& path) {
  Spectrum out;
  out.file = path;
  out.id = s.id;
  if (s.hasCVParam(pwiz::cv::MS_profile_spectrum))
    throw unreadable(path + ": spectrum " + s.id +
                     " is a profile spectrum, whose points are no peaks: centroid it first (msconvert --filter \"peakPicking true 1-\")");
  out.msLevel = s.cvParamValueOrDefault(pwiz::cv::MS_ms_level, 0);
  out.polarity = s.hasCVParam(pwiz::cv::MS_positive_scan)   ? Polarity::Positive
                 : s.hasCVParam(pwiz::cv::MS_negative_scan) ? Polarity::Negative
                                                            : Polarity::Unknown;
  if (!s.precursors.empty()) {
    const msdata::Precursor& p = s.precursors.front();
    if (!p.selectedIons.empty()) {
      if (const auto mz = p.selectedIons.front().cvParam(pwiz::cv::MS_selected_ion_m_z); !mz.empty())
        out.precursorMz = number(mz);
    }
    if (!out.precursorMz)
      if (const auto target = p.isolationWindow.cvParam(pwiz::cv::MS_isolation_window_target_m_z); !target.empty())
        out.precursorMz = number(target);
    if (out.precursorMz && !(*out.precursorMz > 0)) out.precursorMz.reset();
    out.collisionEnergy = energyOf(p.activation);
  }
  std::vector<msdata::MZIntensityPair> pairs;
  s.getMZIntensityPairs(pairs);
  out.peaks.reserve(pairs.size());
  for (const auto& pair : pairs) {
    if (!(pair.mz > 0) || !(pair.intensity >= 0))
      throw unreadable(path + ": spectrum " + s.id + " holds a peak at m/z " + std::to_string(pair.mz) +
                       " of intensity " + std::to_string(pair.intensity));
    out.peaks.push_back({pair.mz, pair.intensity});
  }
  return out;
}

}  // namespace

std::vector<Spectrum> readMzData(const std::string& path) {
  // The two XML readers only: the full list would take any file pwiz knows, MGF included, which
  // has its own reader here.
  msdata::ReaderList readers;
  readers.push_back(boost::make_shared<msdata::Reader_mzML>());  // the library's own shared pointer
  readers.push_back(boost::make_shared<msdata::Reader_mzXML>());
  std::vector<Spectrum> out;
  std::string at;
  try {
    msdata::MSDataFile file(path, &readers);
    if (!file.run.spectrumListPtr) return out;
    const msdata::SpectrumList& list = *file.run.spectrumListPtr;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const msdata::SpectrumPtr s = list.spectrum(i, true);
      at = s->id;
      out.push_back(spectrumOf(*s, path));
    }
  } catch (const platform::Error&) {
    throw;
  } catch (const std::exception& e) {
    throw unreadable(path + (at.empty() ? std::string() : ": spectrum " + at) + ": ProteoWizard cannot read it: " + e.what());
  }
  return out;
}

}  // namespace spectra
