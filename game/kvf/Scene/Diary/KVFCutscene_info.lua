-- A still page of the diary (a letter, a code): its background and label
-- are the page's own; nothing plays.
KVFSceneLayer.extend("KVFCutscene_info", function(interface, class, superInterface, superClass)
  KVFDiaryCutscenes.addLayerOperations(interface, superInterface)

  function interface:build() end
  function interface:play() self:onCutsceneEnd() end
end)
