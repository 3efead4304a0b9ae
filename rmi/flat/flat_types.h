/* The types the flat C interfaces of the engine libraries (Orrin, Pellam,
   Tessel), their proxy libraries and the programs that call them share.
   C and C++. In C++ the enumerations live in namespace flat, so that they meet
   no plug-in interface's enumeration of the same name.

   UI callback: every engine and proxy library calls the one function a program
   registers (OrrinSetUICallbackFunction, PellamSetCallbackFunction,
   TesselSetUICallbackFunction) with the event's name, one pointer-sized datum
   and the user pointer given at registration, on the thread that does the work
   (the host's, the remote-control channel's or a graph's event thread), so a
   program hands window work to its GUI thread. The result is ignored; programs
   return 0. The events and their datum:
     "ResizeForm"                   the video's size       engines (VZ_RESIZE_FORM_*)
     "TimerStop", "TimerStart"      0                      engines
     "AddMediaReceiver"             AddMediaReceiverInfo*  Tessel, engine lock held
     "RemoveMediaReceiver"          the removed index      Tessel, engine lock held
     "ResizePanel"                  the stream's index     Tessel
     "ResizePanelAll"               0                      Tessel
     "InvokeSucceeded", "InvokeFailed"  the operation's name (const char*)  proxies,
                                    inside the call they report: never call the
                                    proxy from the callback.
     "SettingNotApplied"            the key (const char*, valid during the call)
                                    of a settings file's value the engine did
                                    not take though it answered: Orrinproxy and
                                    Pellamproxy, inside ReadIniFile, which then
                                    answers false. */
#ifndef VARZEL_FLAT_TYPES_H
#define VARZEL_FLAT_TYPES_H

#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

/* A native window: an X11 window id; 0 is none. */
typedef uintptr_t HWND;

typedef int (*UICallbackFunction)(const char* event, intptr_t datum, void* user);

/* The datum of "ResizeForm": the native size of the video, carried by value
   (a host that posts the event to its GUI thread still has it): the width in
   the low 32 bits, the height in the high 32 bits. */
#define VZ_RESIZE_FORM_DATUM(width, height) \
  ((intptr_t)(((uint64_t)(uint32_t)(height) << 32) | (uint32_t)(width)))
#define VZ_RESIZE_FORM_WIDTH(datum) ((unsigned)((uint64_t)(datum) & 0xFFFFFFFFu))
#define VZ_RESIZE_FORM_HEIGHT(datum) ((unsigned)((uint64_t)(datum) >> 32))
#ifdef __cplusplus
static_assert(sizeof(intptr_t) >= 8, "a \"ResizeForm\" datum carries two 32-bit sizes");
#else
_Static_assert(sizeof(intptr_t) >= 8, "a \"ResizeForm\" datum carries two 32-bit sizes");
#endif

/* The datum of "AddMediaReceiver": the new stream's group address (in; null for
   an empty address) and the panel window the program made for it (out; 0 until
   the program sets it). The engine parents the stream's video window to it. */
typedef struct AddMediaReceiverInfo {
  const char* address;
  HWND window;
} AddMediaReceiverInfo;

/* Sizes of the caller buffers the entries copy texts into (with the
   terminating zero): error texts, registry values, a queued stream address.
   Text results point into a buffer of VZ_FLAT_RESULT_TEXT_SIZE bytes. */
#define VZ_FLAT_ERROR_TEXT_SIZE 128
#define VZ_FLAT_REGISTRY_VALUE_SIZE 256
#define VZ_FLAT_QUEUED_ADDRESS_SIZE 1024
#define VZ_FLAT_RESULT_TEXT_SIZE 1024

/* The bytes of a caption that reach the viewers with the main video (UTF-8,
   cut at a character boundary): a dialog that edits one holds it to them. */
#define VZ_CAPTION_BYTES 62

#ifdef __cplusplus
namespace flat {
#endif

/* The integer arguments and results of the entries carry these values; no
   entry checks their range. */
enum FocusDisplayEnum {
  FocusDisplayNone = 0,
  FocusDisplayPartialZoom = 1,
  FocusDisplayBulgelens = 2,
  FocusDisplayImageCompound = 3
};

/* Frame sizes; Through keeps the input's size. */
enum VideoResolutionEnum {
  VideoResolutionSQCIF = 0, /* 128x96 */
  VideoResolutionQCIF = 1,  /* 176x144 */
  VideoResolutionCIF = 2,   /* 352x288 */
  VideoResolution160x120 = 3,
  VideoResolution320x240 = 4,
  VideoResolution360x240 = 5,
  VideoResolution640x480 = 6,
  VideoResolution720x480 = 7,
  VideoResolution800x600 = 8,
  VideoResolution1024x768 = 9,
  VideoResolution1280x1024 = 10,
  VideoResolution1600x1200 = 11,
  VideoResolutionHDTV720P = 12,
  VideoResolutionHDTV1080I = 13,
  VideoResolutionSDTV480P = 14,
  VideoResolutionSDTV480I = 15,
  VideoResolutionThrough = 16
};

enum MaskTypeEnum { MaskTypeRectangle = 0, MaskTypeOval = 1, MaskTypeCheckers = 2 };

enum BlendingTypeEnum { BlendingTypeSimple = 0, BlendingTypeBlending = 1 };

enum CoordinateEnum { CoordinateDesktopWindow = 0, CoordinateVideoWindow = 1 };

enum VideoWindowPolicyEnum { VideoWindowPolicyFitToWindow = 0, VideoWindowPolicyOriginalSize = 1 };

/* The category of the last failed graph build (GetErrorMessage). */
enum ErrorCategoryEnum {
  ErrorCategoryNoError = 0,
  ErrorCategoryWrongCapture = 1,
  ErrorCategoryWrongEncoder = 2,
  ErrorCategoryWrongMediaType = 3,
  ErrorCategoryDecoderNotFound = 4,
  ErrorCategoryUnexpected = 5
};

/* An encoder's place in its priority list. */
enum PriorityEnum { PriorityRecommended = 0, PriorityGeneral = 1, PriorityUnRecommended = 2 };

/* The receiver's pointer slots (setPointer, setPointerPhrase, setPointerColor). */
enum PointerSlotEnum {
  PointerSlotGeneral = 0,
  PointerSlotLocus = 1,
  PointerSlotRaise1 = 2,
  PointerSlotRaise2 = 3,
  PointerSlotRaise3 = 4,
  PointerSlotRaise4 = 5,
  PointerSlotRaise5 = 6
};

/* Shapes 0 to 5 are drawn; 6 to 11 are the pointer bitmaps beside the program. */
enum PointerShapeEnum {
  PointerShapeStandard = 0,
  PointerShapeArrow = 1,
  PointerShapeCircle = 2,
  PointerShapeSquare = 3,
  PointerShapeCrosshair = 4,
  PointerShapeStar = 5,
  PointerShapePencil = 6,
  PointerShapeFountainPen = 7,
  PointerShapeBrush = 8,
  PointerShapePaa = 9,
  PointerShapeTyoki = 10,
  PointerShapeGuu = 11
};

/* The selectors of the general, raise and locus pointers; DetailPointer uses
   the slot's own shape, phrase and colour. */
enum GeneralPointerEnum {
  GeneralPointerStandard = 0,
  GeneralPointerArrow = 1,
  GeneralPointerCircle = 2,
  GeneralPointerRectangle = 3,
  GeneralPointerTarget = 4,
  GeneralPointerStar = 5,
  GeneralPointerDetailPointer = 6
};
enum RaisePointerEnum {
  RaisePointerPointer1 = 9,
  RaisePointerPointer2 = 10,
  RaisePointerPointer3 = 11,
  RaisePointerDetailPointer = 12
};
enum LocusPointerEnum {
  LocusPointerPointer1 = 6,
  LocusPointerPointer2 = 7,
  LocusPointerPointer3 = 8,
  LocusPointerDetailPointer = 9
};

#ifdef __cplusplus
}  /* namespace flat */
#endif

#endif /* VARZEL_FLAT_TYPES_H */
