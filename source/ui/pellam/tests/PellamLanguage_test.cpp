// The texts of this build: the language-file keys and message table the
// programs publish, both built-in sets giving every keyed text a value,
// and a complete language file reaching every text there is.
#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>

#include "TErrorMessageForm.h"
#include "TLoudmeterForm.h"
#include "TMulticastSettingForm.h"
#include "TPointerSettingForm.h"
#include "TReceiveMonitorForm.h"
#include "TVersionInfoForm.h"
#include "language_markers.h"
#include "rich_text.h"
#include "receiver_program.h"

namespace pellamui_test {
namespace {

// The language-file keys of the receiver programs, in the order the
// built-in sets apply them.
QStringList expectedKeys() {
  QStringList keys = {"ReceiverMainFormCaption"};
  for (const char* action :
       {"Operation", "PointerTransmissionOn", "RaiseOn", "DrawLocusOn", "ReadIniFile", "WriteIniFile", "ExitRemote",
        "Exit", "Show", "FitVideoToWindow", "KeepVideoAspect", "OriginalVideoSize", "FitWindowToVideo",
        "LoudmeterShow", "Option", "Pointer", "PointerAutoConfigOn", "GeneralPointer", "GeneralPointerNone",
        "GeneralPointerStandard", "GeneralPointerArrow", "GeneralPointerCircle", "GeneralPointerRectangle",
        "GeneralPointerTarget", "GeneralPointerStar", "GeneralPointerDetail", "RaisePointer", "RaisePointer1",
        "RaisePointer2", "RaisePointer3", "RaisePointerDetail", "LocusPointer", "LocusPointer1", "LocusPointer2",
        "LocusPointer3", "LocusPointerDetail", "PointerSetting", "Multicast", "MulticastSetting",
        "ReceiveMonitorShow", "Language", "Help", "VersionInfo", "PointerCoordinateDesktopWindow",
        "PointerCoordinateVideoWindow", "PointerColorChoose", "SynchronizeSenderAddressOn", "CreateIPv6Address",
        "CreateIPv4Address", "AddressUpdate", "TTLUpdate", "AddRejectionAddress", "RemoveRejectionAddress",
        "VersionInfoOK"})
    if (kPellamPanel || std::string_view(action) != "ExitRemote") keys << QString("mdm%1ActionCaption").arg(action);
  keys << "mdmIniFileOpenDialogFilter" << "mdmIniFileOpenDialogTitle" << "mdmIniFileSaveDialogFilter"
       << "mdmIniFileSaveDialogTitle";
  keys << "psCaption" << "psPointerCoordinateGroupBoxCaption" << "psPointerSettingGroupBoxCaption";
  for (int i = 0; i < 7; ++i) keys << QString("psPointerSelectionComboBoxItems%1").arg(i);
  keys << "psPointerShapeLabelCaption";
  for (int i = 0; i < 12; ++i) keys << QString("psPointerShapeComboBoxItems%1").arg(i);
  keys << "psPointerPhraseLabelCaption" << "psPointerColorLabelCaption";
  keys << "msCaption" << "msAddressGroupBoxCaption" << "msTTLLabelCaption" << "msRejectionAddressGroupBoxCaption"
       << "msCurrentAddressLabelCaption" << "msMulticastDetectLabelCaption";
  keys << "rmCaption";
  for (const char* row : {"ReceiveRate", "FrameRate", "DropPacket", "DropFrame", "PacketSize"})
    keys << QString("rm%1LabelCaption").arg(row);
  for (const char* column : {"VideoMain", "VideoSub", "Audio", "FocusPointer", "Pointer"})
    keys << QString("rmReceiveRate%1LabelCaption").arg(column);
  keys << "vifCaption" << "vifDisplayTimeLabelCaption";
  for (int i = 0; i < 6; ++i) keys << QString("vifDisplayTimeComboBoxItems%1").arg(i);
  keys << "vifDisplayPauseCheckBoxCaption";
  keys << "emfCaption" << "emf_T_WRONG_CAPTURE" << "emf_T_WRONG_ENCODER" << "emf_T_WRONG_MEDIATYPE"
       << "emf_T_NOTFOUND_DECODER" << "emf_T_UNEXPECTED";
  keys << "vfCaption" << "vfVersionInfoSoftwareNameLabelCaption";
  for (const char* message : {"STOP", "START", "STATUSRECEIVE", "STATUSSTANDBY", "STATUSSTOP", "STATUSFAILEDCONFIG",
                              "STATUSVIDEO", "STATUSAUDIO", "STATUSFOCUS", "STATUSNODATA", "ERROR",
                              "READINIFILEERROR", "WRITEINIFILEERROR", "REMOTEINVOKETIMEOUT", "SHOW", "POINTER",
                              "GENERALPOINTER", "RAISEPOINTER", "LOCUSPOINTER", "MULTICAST", "READINIFILE",
                              "WRITEINIFILE", "LISTCHANGED"})
    if (kPellamPanel || std::string_view(message) != "REMOTEINVOKETIMEOUT") {
      keys << QString("DW_%1").arg(message);
      if (std::string_view(message) == "WRITEINIFILEERROR" && !kPellamPanel) keys << "DW_SETTINGNOTAPPLIED";
      if (std::string_view(message) == "REMOTEINVOKETIMEOUT") keys << "DW_SETTINGNOTAPPLIED";
    }
  if (!kPellamPanel) keys << "DW_ENGINEBUSY";
  keys << "DW_FILENOTTEXT" << "DW_FILENOTWRITTEN";
  return keys;
}

// Texts nothing translates: the colour letters, figures, the language
// menu's items without a name for the current language, the level bars'
// sides; and a history entry of the kind without text (a blank, then its
// command's caption in quotation marks).
const QRegularExpression kKeyless("^([rgbLR]|[0-9.]+|<\\w+>| \"#.*\")$");

class Texts : public ReceiverProgram {
 protected:
  QList<QObject*> windows() {
    return {_form.get(),
            &dm(),
            _form->PointerSettingForm.get(),
            _form->MulticastSettingForm.get(),
            _form->ReceiveMonitorForm.get(),
            _form->LoudmeterForm.get(),
            _form->ErrorMessageForm.get(),
            _form->VersionInfoForm.get()};
  }
  QStringList allTexts() { return grapheryui_testing::textsUnder(windows()); }
};

TEST_F(Texts, KeysAndMessagesOfThisProgram) {
  start("en");
  EXPECT_EQ(language().keys(), expectedKeys());
  EXPECT_EQ(language().keys().size(), kPellamPanel ? 144 : 143);
  // Messages after the texts; the desk has no no-response message, so its
  // later ones move down by one.
  EXPECT_EQ(language().DW_STOP, 0);
  EXPECT_EQ(language().DW_WRITEINIFILEERROR, 12);
  EXPECT_EQ(language().DW_REMOTEINVOKETIMEOUT, kPellamPanel ? 13 : -1);
  EXPECT_EQ(language().DW_SETTINGNOTAPPLIED, kPellamPanel ? 14 : 13);
  EXPECT_EQ(language().DW_SHOW, kPellamPanel ? 15 : 14);
  EXPECT_EQ(language().DW_WRITEINIFILE, kPellamPanel ? 22 : 21);
  EXPECT_EQ(language().DW_LISTCHANGED, kPellamPanel ? 23 : 22);
  EXPECT_EQ(language().DW_FILENOTTEXT, 24);  // last: after the desk's busy message
  EXPECT_EQ(language().DW_FILENOTWRITTEN, 25);
  EXPECT_EQ(message(language().DW_SHOW), "Show");
  EXPECT_EQ(dm().CommandHistory->getKindText(0), "Show");
  EXPECT_EQ(_form->windowTitle(), kPellamPanel ? "Varzel Tool (Remote Receiver)" : "Varzel Tool (Receiver)");
}

// Each built-in set gives every text a value of its own, and a complete
// language file reaches every text the windows show.
TEST_F(Texts, EveryTextHasAKeyAndBothBuiltInValues) {
  start("en");
  const QStringList keys = language().keys();
  _form.reset();
  ASSERT_TRUE(grapheryui_testing::writeMarkerFile(_programPath + "_xx.lng", keys));
  start("xx");

  // Captions the updates fill from messages, and the status bar (a failure
  // shows from the second tick on).
  open(dm().OperationMenuItem);
  tick();
  tick();
  dm().FitVideoToWindowAction->trigger();
  dm().PointerAutoConfigOnAction->trigger();
  open(dm().OperationMenuItem);
  EXPECT_EQ(grapheryui_testing::untranslatedTexts(windows(), kKeyless), QStringList());
  EXPECT_EQ(_form->StatusText(0), "#DW_STATUSSTOP: ");
  for (int i = 0; i < static_cast<int>(keys.filter("DW_").size()); ++i)
    EXPECT_TRUE(message(i).startsWith("#DW_")) << i;

  const QStringList marked = allTexts();
  for (int index : {0, 1}) {
    language().menuItemClick(language().getMenuItem(index));
    open(dm().OperationMenuItem);
    tick();
    const QStringList builtIn = allTexts();
    // No text went empty (the lists would differ in length), and none kept its marker.
    ASSERT_EQ(builtIn.size(), marked.size()) << index;
    for (int i = 0; i < builtIn.size(); ++i) EXPECT_FALSE(builtIn[i].contains(": #")) << builtIn[i].toStdString();
    for (int i = 0; i < static_cast<int>(keys.filter("DW_").size()); ++i)
      EXPECT_FALSE(message(i).isEmpty() || message(i).startsWith('#')) << index << " " << i;
  }
  EXPECT_EQ(_form->windowTitle(), kPellamPanel ? "Varzel Tool (Remote Receiver)" : "Varzel Tool (Receiver)");
}

// Markup in a language file shows as it stands: no label reads its text as
// rich text, the lines show verbatim, and no image they name is read.
TEST_F(Texts, MarkupFromALanguageFileShowsAsItStands) {
  using namespace grapheryui_testing;
  start("en");
  const QStringList keys = language().keys();
  _form.reset();
  ASSERT_TRUE(writeMarkerFile(_programPath + "_xx.lng", keys, richMarkerOf));
  const MemoryWatch memory(kMarkupMemoryBound);
  start("xx");
  tick();
  tick();
  _form->ErrorMessageForm->AddErrorMessage(1, 4, "VideoReceiver(Main) ->> VideoRenderer");
  paintWindows(windows());
  EXPECT_EQ(richTextLabels(windows()), QStringList{});
  EXPECT_EQ(_form->StatusText(0), richMarkerOf("DW_STATUSSTOP") + ": ");
  EXPECT_EQ(_form->MulticastSettingForm->CurrentAddressLabel->text(), richMarkerOf("msCurrentAddressLabelCaption"));
  EXPECT_EQ(_form->PointerSettingForm->PointerPhraseLabel->text(), richMarkerOf("psPointerPhraseLabelCaption"));
  EXPECT_LT(memory.grown(), kMarkupMemoryBound);
}

TEST_F(Texts, ALanguageFileOverridesKeyByKey) {
  QFile file(_programPath + "_de.lng");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("DW_STATUSSTOP Angehalten\n"
             "psPointerShapeComboBoxItems9 Hand\n"
             "mdmExitRemoteActionCaption Fernende\n"
             "DW_REMOTEINVOKETIMEOUT Keine Antwort\n"
             "msCaption Gruppe\n");
  file.close();
  start("de");
  tick();
  EXPECT_EQ(_form->StatusText(0), "Angehalten: ");
  EXPECT_EQ(_form->PointerSettingForm->PointerShapeComboBox->itemText(9), "Hand");
  EXPECT_EQ(_form->PointerSettingForm->PointerShapeComboBox->itemText(10), "Rase2");  // the English set below it
  EXPECT_EQ(_form->MulticastSettingForm->windowTitle(), "Gruppe");
  if constexpr (kPellamPanel) {
    EXPECT_EQ(dm().ExitRemoteAction->caption(), "Fernende");
    EXPECT_EQ(message(language().DW_REMOTEINVOKETIMEOUT), "Keine Antwort");
  } else {
    // Keys of the panel only are unknown here and change nothing.
    EXPECT_EQ(message(language().DW_STATUSNODATA), "No Data");
    EXPECT_EQ(message(language().DW_SHOW), "Show");
  }
}

}  // namespace
}  // namespace pellamui_test
