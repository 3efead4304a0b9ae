// A filter that saves its settings, built as plug-ins build theirs.
#include "persist_stream.h"

#include <gtest/gtest.h>

#include "com_ptr.h"
#include "counting_renderer.h"
#include "memory_stream.h"
#include "stream_io.h"

namespace {

using platform::com::ComPtr;
using platform::com::MemoryStream;
using platform::mediabase::testing::CCountingRenderer;
using platform::mediabase::testing::CLSID_CountingRenderer;

// Adds IPersistStream to the counting renderer. The query adds only that interface, and GetClassID
// forwards to the renderer, so the class saved and reported is CLSID_CountingRenderer. The setting
// is written and read as four little-endian bytes, matching SizeMax, and version 1 is stamped with
// it.
class CSavingRenderer : public CCountingRenderer, public CPersistStream {
 public:
  explicit CSavingRenderer(HRESULT* phr) : CCountingRenderer(phr) {}

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IPersistStream) return GetInterface(static_cast<IPersistStream*>(this), ppv);
    return CCountingRenderer::NonDelegatingQueryInterface(riid, ppv);
  }
  HRESULT GetClassID(CLSID* clsid) override { return CCountingRenderer::GetClassID(clsid); }

  std::uint32_t setting = 0;

 protected:
  HRESULT WriteToStream(IStream* stream) override { return platform::com::writeLE(stream, setting); }
  HRESULT ReadFromStream(IStream* stream) override { return platform::com::readLE(stream, &setting); }
  int SizeMax() override { return 4; }
  DWORD GetSoftwareVersion() override { return 1; }
};

TEST(PersistStreamTest, FilterSettingsRoundTrip) {
  HRESULT hr = S_OK;
  ComPtr<CSavingRenderer> saved(new CSavingRenderer(&hr));
  // A value with four distinct bytes, so any byte out of place on the round trip would show.
  saved->setting = 0xA1B2C3D4;
  ComPtr<IPersistStream> persist = saved.as<IPersistStream>();
  ASSERT_TRUE(persist);
  CLSID clsid{};
  EXPECT_EQ(persist->GetClassID(&clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_CountingRenderer);

  ComPtr<MemoryStream> stream;
  stream.attach(MemoryStream::create());
  ASSERT_EQ(persist->Save(stream.get(), TRUE), S_OK);
  // The stream holds the version stamp plus the four bytes of the setting, and nothing else.
  EXPECT_EQ(stream->bytes().size(), platform::com::kVersionStampSize + 4);

  ComPtr<CSavingRenderer> loaded(new CSavingRenderer(&hr));
  ComPtr<MemoryStream> input;
  // The second renderer reads from a new stream over a copy of the saved bytes.
  input.attach(MemoryStream::create(stream->bytes()));
  ASSERT_EQ(loaded.as<IPersistStream>()->Load(input.get()), S_OK);
  EXPECT_EQ(loaded->setting, 0xA1B2C3D4);
  // fileVersion gives the version read back from the stamp, the 1 that GetSoftwareVersion supplied
  // on saving.
  EXPECT_EQ(loaded->fileVersion(), 1u);

  // A cut stream is refused, not read past its end.
  std::vector<std::uint8_t> cut = stream->bytes();
  // Dropping the last byte leaves only three of the setting's four bytes after the stamp.
  cut.pop_back();
  input.attach(MemoryStream::create(cut));
  EXPECT_TRUE(FAILED(loaded.as<IPersistStream>()->Load(input.get())));
}

}  // namespace
