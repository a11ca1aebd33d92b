namespace quillbox::containers {}
