// The program's windows and its data module, one of each, reachable from
// every handler of the program. The main form sets them while it creates
// them at start and clears each one as it frees it at close; a handler
// that may run at another time checks its pointer first.
//
// GUI thread only.
#pragma once

class TCaptionSettingForm;
class TErrorMessageForm;
class TFocusDisplaySettingForm;
class TLoudmeterForm;
class TMainDataModule;
class TMulticastSettingForm;
class TSenderMainForm;
class TSourceSettingForm;
class TTransmissionMonitorForm;
class TVersionInfoForm;

extern TSenderMainForm* SenderMainForm;
extern TErrorMessageForm* ErrorMessageForm;
extern TMainDataModule* MainDataModule;
extern TFocusDisplaySettingForm* FocusDisplaySettingForm;
extern TMulticastSettingForm* MulticastSettingForm;
extern TTransmissionMonitorForm* TransmissionMonitorForm;
extern TSourceSettingForm* SourceSettingForm;
extern TCaptionSettingForm* CaptionSettingForm;
extern TLoudmeterForm* LoudmeterForm;
extern TVersionInfoForm* VersionInfoForm;
