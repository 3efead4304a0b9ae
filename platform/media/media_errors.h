// Result codes of the media layer (facility 4, the published values) and
// the graph event codes.
#pragma once

#include "types.h"

// These values have the top bit clear, so SUCCEEDED holds for them. Code that must tell one apart
// from S_OK compares for equality, as renderThrough does with hr != S_OK.
inline constexpr HRESULT VFW_S_NO_MORE_ITEMS = makeHresult(0x00040103);
// IntelligentConnect returns this from both connect and render. Being a success, it counts toward
// an upstream level's rendered streams but still marks that level partial.
inline constexpr HRESULT VFW_S_PARTIAL_RENDER = makeHresult(0x00040242);
inline constexpr HRESULT VFW_S_STATE_INTERMEDIATE = makeHresult(0x00040237);
inline constexpr HRESULT VFW_S_CANT_CUE = makeHresult(0x00040268);
inline constexpr HRESULT VFW_S_NO_STOP_TIME = makeHresult(0x00040270);

// These values have the top bit set, so FAILED holds for each of them.
inline constexpr HRESULT VFW_E_INVALIDMEDIATYPE = makeHresult(0x80040200);
inline constexpr HRESULT VFW_E_NEED_OWNER = makeHresult(0x80040202);
inline constexpr HRESULT VFW_E_ALREADY_CONNECTED = makeHresult(0x80040204);
inline constexpr HRESULT VFW_E_FILTER_ACTIVE = makeHresult(0x80040205);
inline constexpr HRESULT VFW_E_NO_TYPES = makeHresult(0x80040206);
inline constexpr HRESULT VFW_E_NO_ACCEPTABLE_TYPES = makeHresult(0x80040207);
inline constexpr HRESULT VFW_E_INVALID_DIRECTION = makeHresult(0x80040208);
// GraphVideo returns this from every forwarded call while no filter answers IVideoWindow or
// IBasicVideo.
inline constexpr HRESULT VFW_E_NOT_CONNECTED = makeHresult(0x80040209);
inline constexpr HRESULT VFW_E_NO_ALLOCATOR = makeHresult(0x8004020A);
inline constexpr HRESULT VFW_E_RUNTIME_ERROR = makeHresult(0x8004020B);
inline constexpr HRESULT VFW_E_BUFFER_NOTSET = makeHresult(0x8004020C);
inline constexpr HRESULT VFW_E_BUFFER_OVERFLOW = makeHresult(0x8004020D);
inline constexpr HRESULT VFW_E_BADALIGN = makeHresult(0x8004020E);
inline constexpr HRESULT VFW_E_ALREADY_COMMITTED = makeHresult(0x8004020F);
inline constexpr HRESULT VFW_E_BUFFERS_OUTSTANDING = makeHresult(0x80040210);
inline constexpr HRESULT VFW_E_NOT_COMMITTED = makeHresult(0x80040211);
inline constexpr HRESULT VFW_E_SIZENOTSET = makeHresult(0x80040212);
inline constexpr HRESULT VFW_E_NO_CLOCK = makeHresult(0x80040213);
inline constexpr HRESULT VFW_E_NOT_FOUND = makeHresult(0x80040216);
// connect returns this when no chain is found, while render ends with VFW_E_CANNOT_RENDER, so the
// two outcomes can be told apart by code.
inline constexpr HRESULT VFW_E_CANNOT_CONNECT = makeHresult(0x80040217);
inline constexpr HRESULT VFW_E_CANNOT_RENDER = makeHresult(0x80040218);
inline constexpr HRESULT VFW_E_NOT_STOPPED = makeHresult(0x80040224);
inline constexpr HRESULT VFW_E_NOT_PAUSED = makeHresult(0x80040225);
inline constexpr HRESULT VFW_E_NOT_RUNNING = makeHresult(0x80040226);
inline constexpr HRESULT VFW_E_WRONG_STATE = makeHresult(0x80040227);
inline constexpr HRESULT VFW_E_TYPE_NOT_ACCEPTED = makeHresult(0x8004022A);
inline constexpr HRESULT VFW_E_SAMPLE_REJECTED = makeHresult(0x8004022B);
inline constexpr HRESULT VFW_E_SAMPLE_REJECTED_EOS = makeHresult(0x8004022C);
inline constexpr HRESULT VFW_E_DUPLICATE_NAME = makeHresult(0x8004022D);
inline constexpr HRESULT VFW_E_TIMEOUT = makeHresult(0x8004022E);
// The list is not in numeric order (this value falls between VFW_E_WRONG_STATE and
// VFW_E_TYPE_NOT_ACCEPTED), so check the whole list for a clash before adding a code.
inline constexpr HRESULT VFW_E_START_TIME_AFTER_END = makeHresult(0x80040228);
inline constexpr HRESULT VFW_E_NO_SINK = makeHresult(0x80040236);
inline constexpr HRESULT VFW_E_SAMPLE_TIME_NOT_SET = makeHresult(0x80040249);
inline constexpr HRESULT VFW_E_MEDIA_TIME_NOT_SET = makeHresult(0x80040251);
inline constexpr HRESULT VFW_E_NO_TIME_FORMAT_SET = makeHresult(0x80040252);

// Graph events (IMediaEventSink::Notify, IMediaEvent::GetEvent).
inline constexpr LONG EC_COMPLETE = 0x01;         // a renderer saw the end of its stream; p1 result, p2 the filter
inline constexpr LONG EC_USERABORT = 0x02;        // the user closed the video window
inline constexpr LONG EC_ERRORABORT = 0x03;       // streaming stopped on an error; p1 the result
inline constexpr LONG EC_STREAM_ERROR_STOPPED = 0x06;
inline constexpr LONG EC_QUALITY_CHANGE = 0x0B;       // a filter began dropping frames
inline constexpr LONG EC_STATE_CHANGE = 0x32;     // p1 the new state
// Application events start here, which keeps them apart from the graph's codes above.
inline constexpr LONG EC_USER = 0x8000;           // first code of the application's own events
