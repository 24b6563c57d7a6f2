<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>Localizable</name>
    <message>
        <source>color_scheme_system</source>
        <translation>System</translation>
    </message>
    <message>
        <source>color_scheme_dark</source>
        <translation>Dark</translation>
    </message>
    <message>
        <source>color_scheme_light</source>
        <translation>Light</translation>
    </message>
    <message>
        <source>lan_zhs</source>
        <translation>简体中文</translation>
    </message>
    <message>
        <source>lan_en</source>
        <translation>English</translation>
    </message>
    <message>
        <source>上拉加载更多</source>
        <translation>Pull up to load more</translation>
    </message>
    <message>
        <source>已加载全部</source>
        <translation>Everything is loaded</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>分享</source>
        <translation>Share</translation>
    </message>
    <message>
        <source>请输入内容</source>
        <translation>Enter text</translation>
    </message>
    <message>
        <source>请输入名称</source>
        <translation>Enter a name</translation>
    </message>
    <message>
        <source>处理中</source>
        <translation>Processing</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>share_copy_image</source>
        <translation>Copy Image</translation>
    </message>
    <message>
        <source>share_copy_link</source>
        <translation>Copy Link</translation>
    </message>
    <message>
        <source>share_copy_text</source>
        <translation>Copy Text</translation>
    </message>
    <message>
        <source>share_save</source>
        <translation>Save…</translation>
    </message>
    <message>
        <source>share_open_with_default_app</source>
        <translation>Open with Default Application</translation>
    </message>
    <message>
        <source>save_image_title</source>
        <translation>Save Image</translation>
    </message>
    <message>
        <source>save_filter_png</source>
        <translation>PNG image</translation>
    </message>
    <message>
        <source>save_filter_jpeg</source>
        <translation>JPEG image</translation>
    </message>
    <message>
        <source>save_error_no_picture</source>
        <translation>There is no picture to save.</translation>
    </message>
    <message>
        <source>save_error_file_type</source>
        <translation>Files of type .%1 cannot be written; choose .png or .jpg.</translation>
    </message>
    <message>
        <source>image_error_address</source>
        <translation>This picture address cannot be loaded.</translation>
    </message>
    <message>
        <source>image_error_server_status</source>
        <translation>The server answered %1.</translation>
    </message>
    <message>
        <source>image_error_too_long</source>
        <translation>The picture took too long or was too large.</translation>
    </message>
    <message>
        <source>image_error_unreachable</source>
        <translation>The picture server could not be reached.</translation>
    </message>
    <message>
        <source>image_error_download</source>
        <translation>The picture could not be downloaded.</translation>
    </message>
    <message>
        <source>image_error_unreadable</source>
        <translation>The picture could not be read.</translation>
    </message>
    <message>
        <source>menu_about</source>
        <translation>About Tovix</translation>
    </message>
    <message>
        <source>menu_quit</source>
        <translation>Quit Tovix</translation>
    </message>
    <message>
        <source>about_text</source>
        <translation>Face swap and emoji stickers, made with the image service.</translation>
    </message>
    <message>
        <source>首页</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>用户信息</source>
        <translation>Account</translation>
    </message>
    <message>
        <source>剩余额度</source>
        <translation>Credits left</translation>
    </message>
    <message>
        <source>换脸任务详情</source>
        <translation>Face swap details</translation>
    </message>
    <message>
        <source>Emoji详情</source>
        <translation>Emoji details</translation>
    </message>
    <message>
        <source>网页</source>
        <translation>Web page</translation>
    </message>
    <message>
        <source>新增换脸任务</source>
        <translation>New face swap</translation>
    </message>
    <message>
        <source>我的换脸任务</source>
        <translation>My face swaps</translation>
    </message>
    <message>
        <source>创造Emoji</source>
        <translation>Create emoji</translation>
    </message>
    <message>
        <source>我的Emoji任务</source>
        <translation>My emoji</translation>
    </message>
    <message>
        <source>Emoji社区</source>
        <translation>Emoji community</translation>
    </message>
    <message>
        <source>app_name</source>
        <translation>Tovix</translation>
    </message>
    <message>
        <source>预览任务</source>
        <translation>Task preview</translation>
    </message>
    <message>
        <source>只能选择这台电脑上的文件</source>
        <translation>Only files on this computer can be chosen</translation>
    </message>
    <message>
        <source>无法读取该文件</source>
        <translation>This file cannot be read</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>相册发生错误</source>
        <translation>The picture picker failed</translation>
    </message>
    <message>
        <source>我的头像</source>
        <translation>My portrait</translation>
    </message>
    <message>
        <source>背景图像</source>
        <translation>Template picture</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>存在上传失败图片</source>
        <translation>Some pictures failed to upload</translation>
    </message>
    <message>
        <source>图片无法读取</source>
        <translation>The picture cannot be read</translation>
    </message>
    <message>
        <source>选择图片</source>
        <translation>Choose a picture</translation>
    </message>
    <message>
        <source>图片文件</source>
        <translation>Picture files</translation>
    </message>
    <message>
        <source>settings_general</source>
        <translation>General</translation>
    </message>
    <message>
        <source>settings_support</source>
        <translation>Support</translation>
    </message>
    <message>
        <source>settings_switch_t_u_app</source>
        <translation>Appearance</translation>
    </message>
    <message>
        <source>lanlan</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>加入答疑群</source>
        <translation>Join the Q&amp;A group</translation>
    </message>
    <message>
        <source>使用指南</source>
        <translation>User guide</translation>
    </message>
    <message>
        <source>评价</source>
        <translation>Rate Tovix</translation>
    </message>
    <message>
        <source>分享给朋友</source>
        <translation>Share with friends</translation>
    </message>
    <message>
        <source>FirstIntronewAvatar</source>
        <translation>Click to upload a new portrait</translation>
    </message>
    <message>
        <source>FirstIntronewBody</source>
        <translation>Click to upload a new body picture</translation>
    </message>
    <message>
        <source>FirstIntroscrollAvatar</source>
        <translation>Scroll to choose a portrait</translation>
    </message>
    <message>
        <source>FirstIntroscrollBody</source>
        <translation>Scroll to choose a body picture</translation>
    </message>
    <message>
        <source>FirstIntrodelAvatar</source>
        <translation>Press and hold to delete your portrait</translation>
    </message>
    <message>
        <source>FirstIntrodelBody</source>
        <translation>Press and hold to delete your body picture</translation>
    </message>
    <message>
        <source>FirstIntrodelDone</source>
        <translation>All done</translation>
    </message>
    <message>
        <source>发现新版本</source>
        <translation>New version available</translation>
    </message>
    <message>
        <source>立即更新</source>
        <translation>Update now</translation>
    </message>
    <message>
        <source>以后再说</source>
        <translation>Later</translation>
    </message>
    <message>
        <source>update_up_to_date</source>
        <translation>You’re up to date</translation>
    </message>
    <message>
        <source>update_latest_version</source>
        <translation>Version %1 is the latest version.</translation>
    </message>
    <message>
        <source>update_feed_malformed</source>
        <translation>Can’t read the update information</translation>
    </message>
    <message>
        <source>update_feed_malformed_detail</source>
        <translation>The update feed sent something Tovix can’t read. Nothing was opened.</translation>
    </message>
    <message>
        <source>update_check_failed</source>
        <translation>Couldn’t check for updates</translation>
    </message>
    <message>
        <source>update_check_failed_detail</source>
        <translation>Check your connection and try again.</translation>
    </message>
    <message>
        <source>Emoji_Intro</source>
        <translation>Turn a sentence into a sticker</translation>
    </message>
    <message>
        <source>Emoji_Intro_sub</source>
        <translation>Describe a mood, a pet or a moment; we draw it and cut out the background.</translation>
    </message>
    <message>
        <source>Emoji_input_hint</source>
        <translation>e.g. a sleepy cat holding a coffee</translation>
    </message>
    <message>
        <source>beigni_emoji</source>
        <translation>Create sticker</translation>
    </message>
    <message>
        <source>input_empty</source>
        <translation>Please write a prompt first</translation>
    </message>
    <message>
        <source>emoji_task_end</source>
        <translation>Sticker task created: follow it in My Emoji tasks</translation>
    </message>
    <message>
        <source>loading</source>
        <translation>Loading…</translation>
    </message>
    <message>
        <source>save_button</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>with_bkg</source>
        <translation>With background</translation>
    </message>
    <message>
        <source>排队中</source>
        <translation>In queue</translation>
    </message>
    <message>
        <source>移除背景中</source>
        <translation>Removing background</translation>
    </message>
    <message>
        <source>秒</source>
        <translation>s</translation>
    </message>
    <message>
        <source>创建于</source>
        <translation>Created</translation>
    </message>
    <message>
        <source>暂无</source>
        <translation>not yet</translation>
    </message>
    <message>
        <source>我的垫图</source>
        <translation>My templates</translation>
    </message>
    <message>
        <source>人脸</source>
        <translation>Face</translation>
    </message>
    <message>
        <source>垫图</source>
        <translation>Template</translation>
    </message>
    <message>
        <source>确定删除这张图片吗？</source>
        <translation>Delete this picture?</translation>
    </message>
    <message>
        <source>图片会从你的账户中移除，无法恢复。</source>
        <translation>It is removed from your account and cannot be restored.</translation>
    </message>
    <message>
        <source>保存图片</source>
        <translation>Save Picture</translation>
    </message>
    <message>
        <source>图片保存失败</source>
        <translation>The picture could not be saved</translation>
    </message>
</context>
</TS>
