#pragma once
// Render adaptor tests: the scene graph started on a recording allocator, a
// kernel on the test heap with an adaptor listening to it, helpers that
// stream a presentation built by hand (between the kernel's stream
// notifications, as the loader does), and NIF blobs saved from objects
// made here.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/DisplaySystem/kDisplaySystem_GeometryTestSupport.h"
#include "scenegraph/NiTestSupport.h"
#include "scenegraph/main/NiMain_PixelData.h"
#include "scenegraph/main/NiMain_Stream.h"
#include "scenegraph/main/NiMain_TriShape.h"
#include "ui/events/VZEvents_SceneGraphContext.h"
#include "ui/kernel/VZTestHeap.h"
#include "ui/render/VZRender_SceneGraphRenderAdaptor.h"

namespace VZTest
{

using namespace Vuzor;

// One triangle in the xy plane.
inline NiTriShape* Triangle()
{
    return dstest::Triangle();
}

inline NiPixelData* Pixels(const NiPixelFormat& format)
{
    auto* pixels = new NiPixelData(4, 4, format);
    std::fill(pixels->GetPixels(), pixels->GetPixels() + pixels->GetSizeInBytes(), std::uint8_t{0x80});
    return pixels;
}

class VZRender : public CHeapFixture
{
protected:
    void SetUp() override
    {
        CHeapFixture::SetUp();
        NiStaticDataManager::Init(&options);
        kernel = new CKernel();
        // As the host does: the node facade's caches are cleared before
        // the adaptor hears of a change.
        context = new CSceneGraphContext(*kernel);
        adaptor = new CSceneGraphRenderAdaptor();
        adaptor->SetKernel(kernel);
    }
    void ReleaseAll() override
    {
        // As the host does before it lets the adaptor go.
        adaptor->FlushResources();
        delete adaptor;
        delete context;
        delete kernel;
        for (char* blob : blobs)
        {
            _NiFree(blob);
        }
    }
    void TearDown() override
    {
        CHeapFixture::TearDown();
        NiStaticDataManager::Shutdown();
        EXPECT_TRUE(allocator.live.empty())
            << allocator.live.size() << " scene-graph blocks never given back";
    }

    CNIFManager& Nif() { return adaptor->GetNIFManager(); }

    // Saves the objects as one NIF stream and hands it to the adaptor.
    bool AddNif(std::initializer_list<NiObject*> objects)
    {
        std::vector<NiObjectPtr> held(objects.begin(), objects.end());
        NiStream stream;
        for (NiObject* object : objects)
        {
            stream.InsertObject(object);
        }
        char* buffer = nullptr;
        int size = 0;
        if (!stream.Save(buffer, size))
        {
            ADD_FAILURE() << "the fixture's stream does not save";
            return false;
        }
        blobs.push_back(buffer);
        return adaptor->AddNifStream(buffer, size);
    }

    // A blob holding one model, object 0: a node with one triangle.
    bool AddTriangleModel()
    {
        NiNodePtr model = new NiNode(0);
        model->AttachChild(Triangle());
        return AddNif({model});
    }

    // Starts a presentation whose elements are made until Stream().
    CPresentation* Begin(const char* name = "menu")
    {
        current = kernel->CreatePresentation(name);
        kernel->Notify(CKernel::NOTIFY_STREAM_BEGIN, current);
        return current;
    }
    CElement* Add(const char* type, CElement* parent)
    {
        void* id = current->CreateElement(type, static_cast<CAttributeMap*>(nullptr));
        if (parent != nullptr)
        {
            current->Attach(id, parent->GetID());
        }
        else
        {
            current->SetRoot(id);
        }
        return kernel->GetElement(id);
    }
    void Stream(bool active = true)
    {
        kernel->Notify(CKernel::NOTIFY_STREAM_END, current);
        kernel->ActivatePresentation(current, active);
    }

    template <class T> T* Object(const CElement* element, ENifLink link = LINK_NODE)
    {
        return NiDynamicCast<T>(Nif().GetLink(*element, link));
    }

    // A model of a buffer naming NIF object `index`, with one material
    // (and, when imageIndex is not negative, one image of another buffer).
    struct SModel
    {
        CElement* model;
        CElement* material;
        CElement* image;
    };
    SModel AddModel(CElement* parent, const char* index, const char* imageIndex = nullptr)
    {
        CElement* buffer = Add("modelbuffer", parent);
        buffer->Set(ATTRIB_BUFFER_VZSOURCEFILEPATH_ID, TString(index));
        SModel m{};
        m.model = Add("model", parent);
        m.model->Set(ATTRIB_MODEL_MODELBUFREF_ID, buffer->GetID());
        m.material = Add("material", m.model);
        void* materials[] = {m.material->GetID()};
        m.model->Set(ATTRIB_MODEL_MATERIALS_ID, materials, 1);
        if (imageIndex != nullptr)
        {
            CElement* imageBuffer = Add("imagebuffer", parent);
            imageBuffer->Set(ATTRIB_BUFFER_VZSOURCEFILEPATH_ID, TString(imageIndex));
            m.image = Add("image", m.material);
            m.image->Set(ATTRIB_IMAGEBASE_IMAGEBUFREF_ID, imageBuffer->GetID());
            void* images[] = {m.image->GetID()};
            m.material->Set(ATTRIB_MATERIAL_TEXTURES_ID, images, 1);
        }
        return m;
    }

    RecordingAllocator allocator;
    NiInitOptions options{&allocator};
    CKernel* kernel = nullptr;
    CSceneGraphContext* context = nullptr;
    CSceneGraphRenderAdaptor* adaptor = nullptr;
    CPresentation* current = nullptr;
    std::vector<char*> blobs;
};

} // namespace VZTest
