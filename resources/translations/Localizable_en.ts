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
        <source>settings_language</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>settings_appearance</source>
        <translation>Appearance</translation>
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
</context>
</TS>
