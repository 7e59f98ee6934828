/*
 * Stands in for the display renderer by turning calls into text lines in one vector. The renderer
 * owns that vector and the models; a model holds a reference to the vector, so calls on several
 * models and on the renderer itself end up in one sequence, in the order they were made. Control
 * runs from createModelData to createModel, which numbers the model, and then to calls on the
 * model, whose lines carry that number. Model and texture data belong to the caller until the
 * matching destroy call, and model data has to outlive the models made from it.
 */
#pragma once
// A renderer and renderer models that only record what they are asked:
// every call on a model and the model, texture and render calls on the
// renderer append a line to the renderer's log ("model 1 setValue 0 2
// 0.5"), and a model keeps the last transforms and bone bytes it was given.
// Model and texture data are made from any bytes, so a test needs no real
// mesh or image. Everything else the renderer offers answers null, false or
// nothing.
// A test hands it to the code under test directly, or puts it behind the
// renderer facade with kRenderer::exchange (and puts the display renderer
// back before its own goes), so that code asking the facade reaches it.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_TokenPath.h"

namespace rendertest
{

class RecordingRenderer;

// The %g format keeps six significant digits and drops trailing zeros, so 1.0 is logged as "1",
// 0.5 as "0.5" and a third as "0.333333". Expected lines in tests have to be spelled that way;
// changing the format changes every line that holds a float.
inline std::string number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// Keeps nothing of the mesh but its path, joined with '/'. The path is copied into a std::string,
// and log lines and tests identify the data by it.
class RecordingModelData : public kABCModelData
{
public:
    explicit RecordingModelData(const kTokenPath& p) : path(p.asString('/').c_str()) {}
    std::string path;
};

class RecordingTextureData : public kABCTextureData
{
public:
    explicit RecordingTextureData(const kTokenPath& p) : path(p.asString('/').c_str()) {}
    // The size is fixed at 8 by 8 whatever bytes the texture was made from, so code that divides
    // by it or scales with it gets a nonzero number.
    unsigned long getWidth() const override { return 8; }
    unsigned long getHeight() const override { return 8; }
    std::string path;
};

// Holds references, not copies, to the log and to its model data, so both must live as long as the
// model is used. The renderer meets this for the log by declaring it before its list of models.
class RecordingModel : public kABCModel
{
public:
    RecordingModel(std::vector<std::string>& log, int id, const RecordingModelData& data)
        : m_log(log), m_id(id), m_data(data)
    {
    }

    // With a count of zero, code that loops over a model's geometries does nothing here.
    long getGeometryCount() const override { return 0; }
    void setLocalTransforms(const ktArray<kTransform>& transforms) override
    {
        // Replaces the previous transforms rather than adding to them. The log gets only the
        // count, so a test that cares about the values reads localTransforms.
        localTransforms.assign(transforms.begin(), transforms.end());
        say("setLocalTransforms " + std::to_string(transforms.getCount()));
    }
    void update(const kTransform& world, const ktArray<kTransform>& bones, const unsigned char* skinBones,
                unsigned long skinBoneCount, const unsigned char* attachBones,
                unsigned long attachBoneCount) override
    {
        worldTransform = world;
        boneTransforms.assign(bones.begin(), bones.end());
        // A null pointer gives an empty range whatever the count says, so nothing is read through
        // it. The log line still shows the count as passed: null with a count of 4 leaves skin
        // empty but logs 4.
        skin.assign(skinBones, skinBones + (skinBones ? skinBoneCount : 0));
        attach.assign(attachBones, attachBones + (attachBones ? attachBoneCount : 0));
        say("update " + std::to_string(bones.getCount()) + " " + std::to_string(skinBoneCount) + " " +
            std::to_string(attachBoneCount));
    }
    // Gives equal lists the same number, as an index into groups, and the order of pieces counts.
    // Registering {3, 5}, then {5, 3}, then {3, 5} again returns 0, 1 and 0, the last logged as
    // "registerGroup 3 5 -> 0". Entries are only ever appended here, so a number stays valid for
    // the model's life.
    unsigned long registerGroup(const ktArray<unsigned long>& pieces) override
    {
        std::vector<unsigned long> list(pieces.begin(), pieces.end());
        std::string text = "registerGroup";
        for (unsigned long p : list)
            text += " " + std::to_string(p);
        for (std::size_t i = 0; i < groups.size(); ++i)
            if (groups[i] == list)
            {
                say(text + " -> " + std::to_string(i));
                return static_cast<unsigned long>(i);
            }
        groups.push_back(list);
        // The list has already been appended, so its index is the size less one.
        say(text + " -> " + std::to_string(groups.size() - 1));
        return static_cast<unsigned long>(groups.size() - 1);
    }
    void setValue(keMaterialValue value, float x) override
    {
        // The enumerator is logged as its number, so reordering the enum changes the expected
        // lines. This form, for the whole model, has one number fewer than the group form below:
        // "setValue 0 0.5" against "setValue 0 2 0.5" for group 2.
        say("setValue " + std::to_string(value) + " " + number(x));
    }
    void setValue(keMaterialValue value, unsigned long group, float x) override
    {
        say("setValue " + std::to_string(value) + " " + std::to_string(group) + " " + number(x));
    }
    void restoreValue(keMaterialValue value) override { say("restoreValue " + std::to_string(value)); }
    void restoreValue(keMaterialValue value, unsigned long group) override
    {
        say("restoreValue " + std::to_string(value) + " " + std::to_string(group));
    }
    void setColour(keMaterialColour colour, const kColour& c) override
    {
        // The colour is written as red, green, blue, alpha. The group form puts the group number
        // between the colour slot and these four.
        say("setColour " + std::to_string(colour) + " " + text(c));
    }
    void setColour(keMaterialColour colour, unsigned long group, const kColour& c) override
    {
        say("setColour " + std::to_string(colour) + " " + std::to_string(group) + " " + text(c));
    }
    void restoreColour(keMaterialColour colour) override { say("restoreColour " + std::to_string(colour)); }
    void restoreColour(keMaterialColour colour, unsigned long group) override
    {
        say("restoreColour " + std::to_string(colour) + " " + std::to_string(group));
    }
    void setTextureTransform(unsigned long group, int type, float value) override
    {
        // The group comes first here and the type second, the reverse of the order in the setValue
        // and setColour lines.
        say("setTextureTransform " + std::to_string(group) + " " + std::to_string(type) + " " +
            number(value));
    }
    void swapTexture(const kToken& name, const kABCTextureData* texture) override
    {
        // The cast gives null both for a null texture and for one of another class, so the texture
        // pointer is tested again below: the line ends in the path for this file's own textures,
        // "?" for a foreign one and "null" for none.
        const auto* recorded = dynamic_cast<const RecordingTextureData*>(texture);
        say(std::string("swapTexture ") + name.str() + " " +
            (recorded  ? recorded->path
             : texture ? "?"
                       : "null"));
    }
    void restoreTexture(const kToken& name) override { say(std::string("restoreTexture ") + name.str()); }
    // The line does not say which shadow was meant, so a test can check the number and order of
    // these calls but not their argument.
    void addProjectedShadow(kABCShadow&) override { say("addProjectedShadow"); }
    void removeProjectedShadow(kABCShadow&) override { say("removeProjectedShadow"); }
    void setUseOcclusionCulling(bool on) override
    {
        say(std::string("setUseOcclusionCulling ") + (on ? "1" : "0"));
    }
    void setAlphaLayer(unsigned long layer) override { say("setAlphaLayer " + std::to_string(layer)); }

    int getId() const { return m_id; }
    const RecordingModelData& getData() const { return m_data; }

    // These fields hold what the latest call gave, and the earlier values are gone. They are
    // public so that tests can read them without parsing the log.
    std::vector<kTransform> localTransforms;
    kTransform worldTransform;
    std::vector<kTransform> boneTransforms;
    std::vector<unsigned char> skin;
    std::vector<unsigned char> attach;
    // The position of a list is the group number that registerGroup returned for it, so removing
    // or reordering entries would change what the numbers mean.
    std::vector<std::vector<unsigned long>> groups;

private:
    static std::string text(const kColour& c)
    {
        return number(c.r) + " " + number(c.g) + " " + number(c.b) + " " + number(c.a);
    }
    // The prefix with the model's number is what tells two models apart in the shared log.
    void say(const std::string& line) { m_log.push_back("model " + std::to_string(m_id) + " " + line); }

    std::vector<std::string>& m_log;
    int m_id;
    const RecordingModelData& m_data;
};

// Members are destroyed in reverse order of declaration, so models, declared last of the three,
// goes before m_foreign and log, which its elements refer to. Keep that order when adding members.
class RecordingRenderer : public kABCRenderer
{
public:
    std::vector<std::string> log;

private:
    RecordingModelData m_foreign{kTokenPath("mesh")};

public:
    kABCGeometryData* createGeometryData(const void*, unsigned long, const kTokenPath&, kABCHeap&) override
    {
        return nullptr;
    }
    void destroyGeometryData(kABCGeometryData*) override {}
    kABCModelData* createModelData(const void*, unsigned long, const kTokenPath& path, kABCHeap&) override
    {
        log.push_back(std::string("createModelData ") + path.asString('/').c_str());
        // The bytes, the size and the heap are ignored and the object comes from plain new, so it
        // has to come back through destroyModelData, which uses delete.
        return new RecordingModelData(path);
    }
    void destroyModelData(kABCModelData* data) override
    {
        // Null is accepted and leaves no line. Otherwise the path is read before the delete, and
        // the cast requires data that createModelData of this class made.
        if (data)
            log.push_back("destroyModelData " + static_cast<RecordingModelData*>(data)->path);
        delete data;
    }
    kABCMaterialData* createMaterialData(const void*, unsigned long, const kTokenPath&, kABCHeap&) override
    {
        return nullptr;
    }
    void destroyMaterialData(kABCMaterialData*) override {}
    kABCTextureData* createTextureData(const void*, unsigned long, const kTokenPath& path, kABCHeap&) override
    {
        log.push_back(std::string("createTextureData ") + path.asString('/').c_str());
        return new RecordingTextureData(path);
    }
    void destroyTextureData(kABCTextureData* data) override
    {
        if (data)
            log.push_back("destroyTextureData " + static_cast<RecordingTextureData*>(data)->path);
        delete data;
    }
    kABCGeometry* createGeometry(const kABCGeometryData&, kABCHeap&) override { return nullptr; }
    void destroyGeometry(kABCGeometry*) override {}
    kABCModel* createModel(const kABCModelData& data, kABCHeap&) override
    {
        // Model data another renderer made (a mesh asset's) is drawn as "mesh".
        const auto* own = dynamic_cast<const RecordingModelData*>(&data);
        // Data of another class makes the cast give null, and the model then refers to m_foreign,
        // which the renderer owns, instead of to the caller's object.
        const RecordingModelData& recorded = own ? *own : m_foreign;
        // The counter goes up before use and never goes back, so the first model is 1 and a number
        // is not used twice: create, destroy, create gives models 1 and 2.
        models.push_back(std::make_unique<RecordingModel>(log, ++m_lastId, recorded));
        log.push_back("createModel " + std::to_string(m_lastId) + " " + recorded.path);
        return models.back().get();
    }
    // Finds the model by address alone, so a null pointer or one already destroyed is not read; it
    // only logs "destroyModel unknown". For a known model the line is written before the erase,
    // which deletes the object holding the number, and the return follows at once because the
    // erase invalidates the iterator.
    void destroyModel(kABCModel* model) override
    {
        for (auto it = models.begin(); it != models.end(); ++it)
            if (it->get() == model)
            {
                log.push_back("destroyModel " + std::to_string((*it)->getId()));
                models.erase(it);
                return;
            }
        log.push_back("destroyModel unknown");
    }
    kABCLight* createLight(const kLight&, kABCHeap&) override { return nullptr; }
    void destroyLight(kABCLight*) override {}
    kABCShadow* createShadow(const kShadow&, kABCHeap&) override { return nullptr; }
    void destroyShadow(kABCShadow*) override {}
    kABCShadow* createProjectedShadow(const kShadow&, kABCHeap&) override { return nullptr; }
    void destroyProjectedShadow(kABCShadow*) override {}
    kABCScreenTexture* createScreenTexture(const kABCTextureData&, kABCHeap&) override { return nullptr; }
    void destroyScreenTexture(kABCScreenTexture*) override {}

    void startFrame() override {}
    void endFrame() override {}
    void startRender(const kCameraParams&, unsigned long, unsigned long) override {}
    void endRender() override {}
    void setVsync(bool) override {}
    float timeToVBlank() override { return 0.0f; }
    // startRender does not store the camera it is given, so this is the default-constructed one
    // throughout.
    const kCameraParams& getCamera() const override { return m_camera; }
    unsigned getBackBufferWidth() const override { return 640; }
    unsigned getBackBufferHeight() const override { return 480; }
    float getAspectRatio() const override { return 4.0f / 3.0f; }
    void flush() override {}
    void suspendUsage() override {}
    void resumeUsage() override {}

    void renderGeometry(kABCGeometry&, bool) override {}
    void renderCustomGeometry(kABCGeometry&, bool) override {}
    void renderModel(kABCModel& model, bool flag) override
    {
        // The cast takes the model to be one of this renderer's own; the flag ends the line as 1
        // or 0, as in "renderModel 2 1".
        log.push_back("renderModel " + std::to_string(static_cast<RecordingModel&>(model).getId()) + " " +
                      (flag ? "1" : "0"));
    }
    void renderScreenTexture(kABCScreenTexture&) override {}
    void renderFog(float, const kColour&, float, float) override {}

    void debugLine(const kVectorF3& from, const kVectorF3& to, const kColour& colour) override
    {
        log.push_back("debugLine " + number(from.x) + " " + number(from.y) + " " + number(from.z) + " " +
                      number(to.x) + " " + number(to.y) + " " + number(to.z) + " colour " + number(colour.r) +
                      " " + number(colour.g) + " " + number(colour.b) + " " + number(colour.a));
    }
    void debugSphere(const kVectorF3& centre, float radius, const kColour& colour) override
    {
        // Of the colour only the alpha is logged, unlike debugLine, which writes all four parts.
        log.push_back("debugSphere " + number(centre.x) + " " + number(centre.y) + " " + number(centre.z) + " " +
                      number(radius) + " alpha " + number(colour.a));
    }
    void debugBox(const kVectorF3&, float, const kQuatF4&, const kColour&) override {}
    void debugRectangle(const kVectorF3&, const kVectorF3&, const kQuatF4&, const kColour&) override {}
    void debugDisc(const kVectorF3&, float, float, const kQuatF4&, const kColour&) override {}
    void debugFrustum(const kFrustum&, const kColour&) override {}
    void debugText(const kString&, unsigned long, unsigned long, const kColour&) override {}
    void renderDebug(const kCameraParams&) override {}

    void beginDvdErrorRender() override {}
    void endDvdErrorRender() override {}
    void dvdErrorText(const kString&, unsigned long, unsigned long, const kColour&) override {}
    void renderBloomed(const kBloomParams&) override {}
    // Both answers are false, in keeping with createShadow and createProjectedShadow, which return
    // null.
    bool supportsShadows() const override { return false; }
    bool supportsProjectedShadows() const override { return false; }

    void startShadowRender(kABCLight&, kShadow::keShadowFace, unsigned long) override {}
    void endShadowRender(kABCLight&, kShadow::keShadowFace) override {}
    void startProjectedShadowRender(kABCShadow&) override {}
    void endProjectedShadowRender() override {}
    void startProjectedShadowApply(kABCShadow&) override {}
    void endProjectedShadowApply() override {}
    void blurShadowedFace(kABCLight&, kShadow::keShadowFace) override {}
    void blurProjectedShadow(kABCShadow&) override {}
    kCameraParams getShadowCamera(kABCLight&, kShadow::keShadowFace) override { return m_camera; }
    kCameraParams getProjectedShadowCamera(kABCShadow&) override { return m_camera; }
    void startCubeFaceCapture(unsigned long, const kCameraParams&, kCameraParams&, unsigned long) override {}
    void endCubeFaceCapture(unsigned long, const char*) override {}

    // The model made n-th (from 1), null when it is gone.
    RecordingModel* model(int id) const
    {
        // Compares numbers rather than indexing, because positions shift when a model is
        // destroyed: once model 1 is gone, model 2 sits at position 0 but is still found as 2.
        for (const auto& m : models)
            if (m->getId() == id)
                return m.get();
        return nullptr;
    }

    // Owns the models in creation order. The pointers handed out by createModel stay valid while
    // the vector grows, since only the unique_ptrs move.
    std::vector<std::unique_ptr<RecordingModel>> models;

private:
    kCameraParams m_camera;
    int m_lastId = 0;
};

} // namespace rendertest
