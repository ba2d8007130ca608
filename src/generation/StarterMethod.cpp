#include "generation/StarterMethod.h"

#include "platform/ComponentModel.h"
#include "platform/LocaleNumbers.h"

namespace orvalis {

std::shared_ptr<host::HostMsMethod> ExtractMsMethod(host::HostAcqMethod& method) {
  method.ResetDeviceMethods();
  for (;;) {
    platform::com::ObjectPtr device;
    int32_t kind = 0, a = 0, b = 0;
    method.NextDeviceMethod(device, kind, a, b);
    if (kind == host::kDeviceKindMs) return platform::com::queryFace<host::HostMsMethod>(device);
  }
}

int32_t RoundedDuration(host::HostAcqMethod& method) { return platform::roundToInt32(method.GetDuration()); }

StarterMethod StarterMethod::open(host::HostMethodService& service, const std::string& path) {
  StarterMethod starter;
  starter.acquisition = service.OpenMethod(path);
  starter.ms = ExtractMsMethod(*starter.acquisition);
  return starter;
}

void StarterMethod::setPolarity(const std::optional<host::Polarity>& polarity) const {
  if (polarity) platform::com::queryFace<host::HostMsPolarity>(ms)->SetPolarity(*polarity);
}

void StarterMethod::keepFirstPeriodOnly() const {
  for (int32_t k = ms->GetPeriodCount() - 1; k >= 1; --k) ms->DeletePeriod(k);
}

}  // namespace orvalis
