/*
 * Checks how a renderer holds its material and its property block, and how materials reach
 * renderers from content files. Renderers borrow a shared Material until material() is first
 * called, which gives that renderer its own copy. Property blocks pass by value in both
 * directions. The loading test writes JSON into a temporary directory, points a Runtime at it and
 * compares pointers to show that a template's renderer uses the loaded asset itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "TestSupport.h"
#include "platform/content/Content.h"
#include "platform/object/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SpriteRenderer.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

TEST(RendererTest, MaterialFirstAccessClonesTheSharedMaterialForThisRendererOnly) {
  Runtime runtime;
  Material shared;
  shared.SetName("Crate");
  shared.SetColor("_Color", {1.f, 0.f, 0.f, 1.f});
  auto& a = runtime.CreateGameObject("A").AddComponent<MeshRenderer>();
  auto& b = runtime.CreateGameObject("B").AddComponent<MeshRenderer>();
  a.SetSharedMaterial(&shared);
  b.SetSharedMaterial(&shared);

  Material* own = a.material();
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, &shared);
  EXPECT_EQ(own->Name(), "Crate (Instance)");
  EXPECT_EQ(a.material(), own);  // kept
  // The copy takes the shared slot too, so both accessors agree from here on and b alone still
  // points at shared.
  EXPECT_EQ(a.sharedMaterial(), own);
  own->SetColor("_Color", {0.f, 1.f, 0.f, 1.f});
  EXPECT_EQ(shared.GetColor("_Color"), Color(1.f, 0.f, 0.f, 1.f));
  EXPECT_EQ(b.sharedMaterial(), &shared);

  a.SetMaterial(own);  // assigning its own copy keeps it
  EXPECT_EQ(a.material(), own);
  a.SetMaterial(&shared);  // another material drops the copy
  EXPECT_EQ(a.sharedMaterial(), &shared);
  // Once the first copy is dropped, asking again clones anew, so shared itself is never handed out
  // here for editing.
  EXPECT_NE(a.material(), &shared);

  // With no material assigned there is nothing to clone, and the result is null.
  auto& empty = runtime.CreateGameObject("C").AddComponent<SpriteRenderer>();
  EXPECT_EQ(empty.material(), nullptr);
}

TEST(RendererTest, PropertyBlocksAreCopiedInAndOut) {
  Runtime runtime;
  auto& r = runtime.CreateGameObject("R").AddComponent<MeshRenderer>();
  MaterialPropertyBlock block;
  // A leftover value shows that reading from a renderer without a block empties the caller's block
  // and does not merge into it.
  block.SetFloat("stale", 9.f);
  r.GetPropertyBlock(block);
  EXPECT_TRUE(block.IsEmpty());
  EXPECT_FALSE(r.HasPropertyBlock());

  block.SetFloat("heigth", 0.5f);
  block.SetColor("_Color", {1.f, 1.f, 0.f, 1.f});
  r.SetPropertyBlock(block);
  block.SetFloat("heigth", 2.f);  // the renderer kept a copy
  MaterialPropertyBlock read;
  r.GetPropertyBlock(read);
  EXPECT_EQ(read.GetFloat("heigth"), 0.5f);
  EXPECT_EQ(read.GetColor("_Color"), Color(1.f, 1.f, 0.f, 1.f));
  EXPECT_EQ(read.GetFloat("missing"), 0.f);
  // Names are kept per value type: "heigth" was set as a float, so it does not count as a colour.
  EXPECT_FALSE(read.HasColor("heigth"));
  EXPECT_TRUE(r.HasPropertyBlock());
}

TEST(RendererTest, MaterialsLoadFromContentAndRenderersReferToThem) {
  test_support::TempDir dir;
  dir.Write("build.json", R"({"scenes": []})");
  dir.Write("materials/Glow.json",
            R"({"type": "Material", "shader": "Unlit", "properties": {"_Glow": 0.25, "_Color": [1, 0.5, 0, 1]}})");
  dir.Write("materials/Bad.json", R"({"type": "Material", "properties": {"_Glow": "high"}})");
  dir.Write("templates/Lamp.json",
            R"({"name": "Lamp", "components": [{"type": "MeshRenderer", "material": "materials/Glow"}]})");
  {
    RuntimeOptions options;
    options.contentDir = dir.str();
    Runtime runtime(options);
    std::vector<ContentError> errors;
    auto* glow = dynamic_cast<Material*>(runtime.content().LoadAsset("materials/Glow", errors));
    ASSERT_NE(glow, nullptr);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(glow->Shader(), "Unlit");
    EXPECT_EQ(glow->GetFloat("_Glow"), 0.25f);
    EXPECT_EQ(glow->GetColor("_Color"), Color(1.f, 0.5f, 0.f, 1.f));

    runtime.content().LoadAsset("materials/Bad", errors);
    // errors was empty after Glow, so this single entry belongs to Bad, and its pointer leads to
    // the property holding text in place of a number.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].pointer, "/properties/_Glow");

    GameObject* lamp = runtime.content().LoadResource("Lamp");
    ASSERT_NE(lamp, nullptr);
    GameObject& placed = runtime.Instantiate(*lamp);
    EXPECT_EQ(placed.GetComponent<MeshRenderer>()->sharedMaterial(), glow);
  }
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine
